/*
 * Walks a widget tree and collects one line of text for each thing that keeps a window from being
 * read. The window's own size and place on the screen are checked first; then one recursion
 * compares the children's sizes, texts and positions, and a second one asks views that paint text
 * themselves for their text boxes. The checks share no state but the vector of problems, which
 * they append to and which stays empty when nothing is wrong. Sizes are read as they are at the
 * call, so the window must be visible and its layouts settled first.
 */
#include "ReadabilityCheck.h"

#include "ZEVODrawnText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFocusFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRubberBand>
#include <QScreen>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace tsl::test {

namespace {

// Empty for other kinds of widget, which the callers take as nothing to measure and nothing to
// name.
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return {};
}

// Builds a line such as QPushButton 'ok' "Save" in QDialog 'prefs', leaving out an empty name or
// text. Text is cut to 40 characters to keep the line short.
std::string describe(const QWidget* widget)
{
    QString d = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        d += QStringLiteral(" '%1'").arg(widget->objectName());
    if (const QString text = textOf(widget); !text.isEmpty())
        d += QStringLiteral(" \"%1\"").arg(text.left(40));
    // A widget that is a window of its own is not placed inside its parent, so the parent says
    // nothing about where to find it.
    if (const QWidget* parent = widget->parentWidget(); parent && !widget->isWindow()) {
        d += QStringLiteral(" in %1").arg(QString::fromLatin1(parent->metaObject()->className()));
        if (!parent->objectName().isEmpty())
            d += QStringLiteral(" '%1'").arg(parent->objectName());
    }
    return d.toStdString();
}

std::string sizeText(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

// The size a layout never makes the widget smaller than, per dimension, as
// Qt's own layouts reckon it; -1 where the widget states none.
int smallest(int minimum, int minimumHint, int hint, QSizePolicy::Policy policy)
{
    if (minimum > 0)
        return minimum;
    // Must come before the shrink test: Ignored contains ShrinkFlag too and would otherwise be
    // held to its minimum hint.
    if (policy == QSizePolicy::Ignored)
        return -1;
    if (policy & QSizePolicy::ShrinkFlag)
        return minimumHint;
    // Without the shrink flag the size hint is itself the least size. With a hint of 80 and a
    // minimum hint of 60, a Fixed widget needs 80 where a Preferred one needs 60.
    return std::max(hint, minimumHint);
}

// Overlays and helpers that lie over other widgets by design.
bool isOverlay(const QWidget* widget)
{
    return qobject_cast<const QRubberBand*>(widget) || qobject_cast<const QFocusFrame*>(widget)
        || qobject_cast<const QSizeGrip*>(widget);
}

// Inside a scroll area's viewport a widget may reach beyond it: it scrolls.
bool scrolls(const QWidget* widget)
{
    // The walk begins at the parent, so a viewport does not count as scrolling within its own
    // area, while widgets at any depth below it do.
    for (const QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
            area && area->viewport() == p)
            return true;
    return false;
}

void checkSize(const QWidget* widget, std::vector<std::string>& problems)
{
    const QSize minimum = widget->minimumSize();
    const QSize minimumHint = widget->minimumSizeHint();
    const QSize hint = widget->sizeHint();
    const QSizePolicy policy = widget->sizePolicy();
    const int width = smallest(minimum.width(), minimumHint.width(), hint.width(), policy.horizontalPolicy());
    const int height = smallest(minimum.height(), minimumHint.height(), hint.height(), policy.verticalPolicy());
    // A least size of -1 or 0 sets no limit. The message prints such a dimension as 0.
    if ((width > 0 && widget->width() < width) || (height > 0 && widget->height() < height))
        problems.push_back(describe(widget) + ": " + sizeText(widget->size()) + ", below its least "
                           + sizeText(QSize(std::max(width, 0), std::max(height, 0))));
}

// Compares the width a text needs with the width its widget gives it, then the widget's height
// with that of one line.
void checkText(const QWidget* widget, std::vector<std::string>& problems)
{
    const QString text = textOf(widget);
    if (text.isEmpty())
        return;
    const QFontMetrics metrics = widget->fontMetrics();
    int needed = 0;
    int has = 0;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        // Wrapped and rich text have no single line width to compare, so these labels are left
        // out, their height included.
        if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
            return;
        // With TextShowMnemonic the ampersand that marks a shortcut key is not counted as a drawn
        // character.
        needed = metrics.size(Qt::TextShowMnemonic, text).width();
        // The margin lies on both sides, the indent on one. A negative indent, Qt's default,
        // counts as 0: a contents width of 100 with margin 2 and indent -1 leaves 96.
        has = label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
    } else if (const auto* combo = qobject_cast<const QComboBox*>(widget)) {
        // The style places the edit field from these values, so the frame and arrow are already
        // taken off the rectangle it returns.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.currentText = text;
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        option.iconSize = combo->iconSize();
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        // An icon takes its width and a gap of 4 from the text: 60 px of text beside a 16 px icon
        // needs 80.
        needed = metrics.horizontalAdvance(text) + (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
        has = field.width();
    } else if (qobject_cast<const QAbstractButton*>(widget)) {
        // A button's size hint covers its text together with the icon and frame around it, so the
        // whole width is compared.
        needed = widget->sizeHint().width();
        has = widget->width();
    } else {
        // Group boxes end here: their title serves to name them in a problem but is not measured.
        return;
    }
    if (has < needed)
        problems.push_back(describe(widget) + ": text cut, " + std::to_string(has) + " px of "
                           + std::to_string(needed));
    if (widget->height() < metrics.height())
        problems.push_back(describe(widget) + ": text cut, " + std::to_string(widget->height()) + " px high of "
                           + std::to_string(metrics.height()));
}

// Child windows are left out because they have a place of their own on the screen and are not laid
// out in the parent.
std::vector<const QWidget*> visibleChildren(const QWidget* parent)
{
    std::vector<const QWidget*> children;
    for (const QObject* object : parent->children())
        if (const auto* child = qobject_cast<const QWidget*>(object); child && !child->isWindow() && child->isVisible())
            children.push_back(child);
    return children;
}

// Composite controls place their parts themselves (by their style, or an
// item view its header), not by a layout.
bool isComposite(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QAbstractItemView*>(widget);
}

// Checks the children of the widget, not the widget itself, so the caller has to check the root. A
// composite control is therefore still measured by its parent's pass before the recursion stops at
// it.
void checkTree(const QWidget* widget, std::vector<std::string>& problems)
{
    if (isComposite(widget))
        return;
    const std::vector<const QWidget*> children = visibleChildren(widget);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const QWidget* child = children[i];
        checkSize(child, problems);
        checkText(child, problems);
        // A child's geometry is in its parent's coordinates, the same ones rect() uses.
        if (!scrolls(child) && !widget->rect().contains(child->geometry()))
            problems.push_back(describe(child) + ": reaches out of its parent");
        // Starting at i + 1 reports each pair once. Siblings that only touch pass: one at x 0 and
        // one at x 50, both 50 wide, share no pixel.
        for (std::size_t j = i + 1; j < children.size(); ++j)
            if (!isOverlay(child) && !isOverlay(children[j]) && child->geometry().intersects(children[j]->geometry()))
                problems.push_back(describe(child) + ": overlaps " + describe(children[j]));
        checkTree(child, problems);
    }
}

std::string quoted(const QString& text) { return "\"" + text.left(40).toStdString() + "\""; }

// Text a view paints itself: inside what of the view shows, and clear of
// its other text. Half a pixel either way is the rounding of glyph boxes.
void checkDrawnText(const QWidget* widget, std::vector<std::string>& problems)
{
    const auto* view = dynamic_cast<const ZEVODrawnText*>(widget);
    if (!view)
        return;
    // What it draws at the size it has now, not at the last size it was
    // painted at.
    const_cast<QWidget*>(widget)->repaint();
    const ZEVODrawnTextReport report = view->drawnText();
    constexpr double slack = 0.5;
    // Widened by the slack: with a right edge at 100, text ending at 100.4 passes and text ending
    // at 100.6 is reported.
    const QRectF area = report.area.adjusted(-slack, -slack, slack, slack);
    for (std::size_t i = 0; i < report.items.size(); ++i) {
        const ZEVODrawnTextItem& item = report.items[i];
        const bool across = item.box.left() < area.left() || item.box.right() > area.right();
        const bool along =
            !report.scrollsVertically && (item.box.top() < area.top() || item.box.bottom() > area.bottom());
        if (across || along)
            problems.push_back(describe(widget) + ": text " + quoted(item.text) + " runs past its view");
        // Both boxes shrink by the slack, so two texts may share up to one pixel. Boxes from 0 to
        // 50 and from 49.2 to 90 become edges at 49.5 and 49.7, which do not meet.
        const QRectF inner = item.box.adjusted(slack, slack, -slack, -slack);
        for (std::size_t j = i + 1; j < report.items.size(); ++j)
            if (inner.intersects(report.items[j].box.adjusted(slack, slack, -slack, -slack)))
                problems.push_back(describe(widget) + ": text " + quoted(item.text) + " overlaps "
                                   + quoted(report.items[j].text));
    }
}

// Begins with the widget itself and, unlike checkTree, goes into composite controls as well.
void checkDrawnTextTree(const QWidget* widget, std::vector<std::string>& problems)
{
    checkDrawnText(widget, problems);
    for (const QWidget* child : visibleChildren(widget))
        checkDrawnTextTree(child, problems);
}

} // namespace

std::vector<std::string> readabilityProblems(QWidget* window)
{
    std::vector<std::string> problems;
    // Sizes of a hidden window mean nothing yet, so this one problem is the whole answer.
    if (!window || !window->isVisible()) {
        problems.push_back("the window is not shown");
        return problems;
    }
    checkSize(window, problems);
    // Qt's offscreen platform has a screen of no real size.
    const QScreen* screen = QGuiApplication::platformName() == QLatin1String("offscreen") ? nullptr : window->screen();
    // The frame geometry includes the title bar and borders, which must fit on the screen too.
    if (screen && !screen->availableGeometry().contains(window->frameGeometry()))
        problems.push_back(describe(window) + ": " + sizeText(window->frameGeometry().size())
                           + ", larger than the screen's " + sizeText(screen->availableGeometry().size()));
    checkTree(window, problems);
    checkDrawnTextTree(window, problems);
    return problems;
}

// The window must not be null here. The result of the wait is not used: a window that is still not
// visible is reported by the check itself.
std::vector<std::string> readabilityProblemsWhenShown(QWidget* window)
{
    window->show();
    (void)QTest::qWaitForWindowExposed(window, 10000);
    // Layouts settle over a few passes of the event loop.
    QElapsedTimer timer;
    timer.start();
    // processEvents returns once nothing is pending, so the loop keeps calling it for the full 100
    // ms to catch layout events posted later.
    while (timer.elapsed() < 100)
        QApplication::processEvents();
    return readabilityProblems(window);
}

} // namespace tsl::test
