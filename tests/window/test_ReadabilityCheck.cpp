// The readability check on small windows made to fail in one way each, and
// on one that reads.

#include "ReadabilityCheck.h"

#include "ZEVODrawnText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gmock/gmock.h>

#include <functional>
#include <memory>

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// One way to spoil a window: build puts children into an empty window, and reported is a piece of
// text that the joined problems must contain. Other problems listed beside it do not fail the
// case.
struct Fault {
    const char* name;
    std::function<void(QWidget*)> build;
    const char* reported;
};

// Puts each problem on its own line. An empty list gives an empty string, which the painted-text
// cases compare with to show that a view reads.
std::string joined(const std::vector<std::string>& problems)
{
    std::string text;
    for (const std::string& p : problems)
        text += p + "\n";
    return text;
}

// A view that paints its texts at given baselines, as the axes and
// read-outs do.
class PaintedTexts : public QWidget, public ZEVODrawnText {
public:
    struct Text {
        QString text;
        QPointF baseline;
    };
    PaintedTexts(std::vector<Text> texts, bool scrolls) : texts_(std::move(texts)), scrolls_(scrolls)
    {
        // The cases count on this size: a baseline at y 58 leaves 2 pixels for descenders, and a
        // text starting at x 150 has 50 pixels left.
        resize(200, 60);
    }
    // The items come from the log that paintEvent fills, so the view has to be painted before its
    // texts can be judged.
    ZEVODrawnTextReport drawnText() const override { return {log_.items(), QRectF(rect()), scrolls_}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        log_.start();
        for (const Text& t : texts_)
            log_.drawText(painter, t.baseline, t.text);
        log_.finish();
    }

private:
    std::vector<Text> texts_;
    bool scrolls_;
    ZEVODrawnTextLog log_;
};

} // namespace

TEST(ReadabilityCheck, FindsPaintedTextOverOtherTextOrPastItsView)
{
    struct Case {
        const char* name;
        std::vector<PaintedTexts::Text> texts;
        bool scrolls;
        const char* reported; // none: reads
    };
    // "Magnitude" starts 6 pixels right of "-100.0" and 2 below it, so the two share space.
    // Scrolling excuses a row at y 90 in a view 60 high, but not a read-out cut at the side.
    const std::vector<Case> cases = {
        {"a title over a tick label", {{"-100.0", {4, 30}}, {"Magnitude", {10, 32}}}, false, "overlaps"},
        {"a title cut at the bottom", {{"Frequency (Hz)", {40, 58}}}, false, "runs past its view"},
        {"a read-out behind the right edge", {{"Y: -213.4 dBFS", {150, 30}}}, false, "runs past its view"},
        {"a line above the top", {{"dB Re 1 V", {10, 4}}}, false, "runs past its view"},
        {"a row cut sideways in a scrolling panel", {{"Y: -213.4 dBFS", {150, 30}}}, true, "runs past its view"},
        {"rows below a scrolling panel", {{"X: 1.000 kHz", {10, 20}}, {"Y: -6.0 dBFS", {10, 90}}}, true, nullptr},
        {"labels side by side", {{"-100.0", {4, 30}}, {"-80.0", {100, 30}}, {"Hz", {4, 55}}}, false, nullptr},
    };
    for (const Case& c : cases) {
        PaintedTexts view(c.texts, c.scrolls);
        const std::string problems = joined(tsl::test::readabilityProblemsWhenShown(&view));
        if (c.reported)
            EXPECT_THAT(problems, HasSubstr(c.reported)) << c.name;
        else
            EXPECT_EQ(problems, "") << c.name;
    }
}

TEST(ReadabilityCheck, FindsEachWayAWindowCanBeUnreadable)
{
    // Geometry is set by hand, with no layout to correct it. The overlapping buttons share x 60 to
    // 120 and y 10 to 40.
    const std::vector<Fault> faults = {
        {"a squashed pop-up",
         [](QWidget* w) {
             auto* combo = new QComboBox(w);
             combo->addItems({"Rife-Vincent 2", "Hann"});
             combo->setGeometry(0, 0, 40, 8);
         },
         "below its least"},
        {"a cut check box",
         [](QWidget* w) {
             auto* box = new QCheckBox("Digital anti-aliasing", w);
             // In Qt an explicit minimum takes precedence over the minimum size hint, so 50 by 30
             // is above this box's least and the cut caption is what remains to be found.
             box->setMinimumSize(1, 1);
             box->setGeometry(0, 0, 50, 30);
         },
         "text cut"},
        {"a cut label", [](QWidget* w) { (new QLabel("Weighting", w))->setGeometry(0, 0, 12, 30); }, "text cut"},
        {"overlapping siblings",
         [](QWidget* w) {
             (new QPushButton("Add", w))->setGeometry(0, 0, 120, 40);
             (new QPushButton("Trigger", w))->setGeometry(60, 10, 120, 40);
         },
         "overlaps"},
        {"a child out of its parent",
         [](QWidget* w) {
             auto* holder = new QWidget(w);
             // The button spans x 50 to 150 in a holder 100 wide. It still lies inside the 400
             // pixel window, so it has to be measured against its direct parent.
             holder->setGeometry(0, 0, 100, 40);
             (new QPushButton("Start", holder))->setGeometry(50, 0, 100, 40);
         },
         "reaches out of its parent"},
    };
    for (const Fault& fault : faults) {
        // A fresh window for each fault keeps one case's children out of the next. They are added
        // before the window is shown, because Qt leaves children added to a visible parent hidden.
        auto window = std::make_unique<QWidget>();
        window->resize(400, 300);
        fault.build(window.get());
        const std::vector<std::string> problems = tsl::test::readabilityProblemsWhenShown(window.get());
        EXPECT_THAT(joined(problems), HasSubstr(fault.reported)) << fault.name;
    }
}

TEST(ReadabilityCheck, PassesALaidOutWindowWithScrolledContentAndHiddenWidgets)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Span"));
    auto* span = new QComboBox;
    span->addItems({"24000.0 Hz", " 3000.0 Hz"});
    row->addWidget(span);
    layout->addLayout(row);
    layout->addWidget(new QCheckBox("Guard-banding"));
    // Rows taller than the area scroll into view.
    auto* area = new QScrollArea;
    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    for (int i = 0; i < 40; ++i)
        rowsLayout->addWidget(new QLabel(QStringLiteral("Line %1").arg(i)));
    // The layout is filled before this call: QScrollArea does not show a widget whose layout is
    // added later.
    area->setWidget(rows);
    area->setFixedHeight(80);
    layout->addWidget(area);
    // Hidden: not read, whatever its geometry.
    auto* hidden = new QPushButton("Hidden", &window);
    // If it were read, this button would be too small for its text and would lie over the laid-out
    // content. It is a child of the window but in no layout, so nothing moves it.
    hidden->setGeometry(0, 0, 5, 5);
    hidden->hide();
    EXPECT_THAT(tsl::test::readabilityProblemsWhenShown(&window), IsEmpty());

    // This call does not show the window first, and a window that is not shown must be reported
    // rather than pass with an empty list.
    QWidget notShown;
    EXPECT_THAT(joined(tsl::test::readabilityProblems(&notShown)), HasSubstr("not shown"));
}
