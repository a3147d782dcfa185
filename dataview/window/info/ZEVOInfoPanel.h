#pragma once
// The content of a tool window's information panel: a list of rows, each a
// label and a value, read top to bottom. A row with an empty value heads
// the rows after it (a trace's name above its levels). A tool builds the
// whole list and hands it over; a line that more than one tool shows joins
// the list where it is built. The rows scroll when the panel is short.
// A read-out made as one text (tab-aligned lines) shows in text form
// instead: setText() switches to it, setRows() back.
// Main thread.

#include "ZEVODrawnText.h"

#include <QScrollArea>

#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QPlainTextEdit;

struct ZEVOInfoRow {
    std::string label;
    std::string value;
    bool operator==(const ZEVOInfoRow&) const = default;
};

class ZEVOInfoPanel : public QScrollArea, public ZEVODrawnText {
    Q_OBJECT
public:
    explicit ZEVOInfoPanel(QWidget* parent = nullptr);

    // Same labels in the same order: only the values change, so that the
    // panel does not flicker at display rate.
    void setRows(const std::vector<ZEVOInfoRow>& rows);
    const std::vector<ZEVOInfoRow>& rows() const { return rows_; }
    // "label\tvalue" lines, as a user copies them; in text form the text.
    std::string text() const;
    // Shows the text as it stands; an unchanged text leaves the view (and
    // its selection) alone.
    void setText(const std::string& text);
    bool showsText() const { return showsText_; }

    // ZEVODrawnText: each row's texts or each line of the text where they
    // lie now; the rows scroll up and down, never sideways.
    ZEVODrawnTextReport drawnText() const override;
    // As wide as its widest row or line, so that none is cut; at least
    // 150 x 100.
    QSize minimumSizeHint() const override;

private:
    void rebuild();
    // The width the rows or the text need inside the frame.
    int contentWidth() const;
    void followContentWidth();

    std::vector<ZEVOInfoRow> rows_;
    QWidget* content_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::vector<QLabel*> labels_;
    std::vector<QLabel*> values_;
    QPlainTextEdit* textView_ = nullptr;
    std::string text_;
    bool showsText_ = false;
    int contentWidth_ = 0;
};
