/*
 * An item delegate that paints a push button in a view's cells and emits clicked() for a mouse
 * click or the space key. showsButton decides whether a cell has a button, for painting, sizing
 * and input alike. A left press stores the cell in pressed_, paint draws that cell's button
 * sunken, and the release clears it and reports a click if it lands on the same button. Painting
 * and hit testing share buttonRect, so the clickable area is the drawn one.
 */
#include "ZEVOButtonCell.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

constexpr int kMargin = 2;

const QStyle* styleOf(const QStyleOptionViewItem& option)
{
    // An option may come without a widget; the application's style then serves.
    return option.widget ? option.widget->style() : QApplication::style();
}

void repaint(const QStyleOptionViewItem& option)
{
    // Item views paint on their viewport, so the update goes there, limited to the one cell.
    // Without an item view nothing happens.
    if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        view->viewport()->update(option.rect);
}

} // namespace

ZEVOButtonCell::ZEVOButtonCell(QString title, int visibleRole, QObject* parent)
    : QStyledItemDelegate(parent),
      title_(std::move(title)),
      visibleRole_(visibleRole)
{
}

bool ZEVOButtonCell::showsButton(const QModelIndex& index) const
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // Role 0 means no condition: each enabled cell has a button. Otherwise the model's value for
    // the role decides.
    return visibleRole_ == 0 || index.data(visibleRole_).toBool();
}

QStyleOptionButton ZEVOButtonCell::buttonOption(const QStyleOptionViewItem& option) const
{
    // Carries no rectangle; paint adds it, while buttonSize needs only the text, font and style
    // data.
    QStyleOptionButton button;
    button.text = title_;
    button.fontMetrics = option.fontMetrics;
    button.palette = option.palette;
    button.direction = option.direction;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    return button;
}

QSize ZEVOButtonCell::buttonSize(const QStyleOptionViewItem& option) const
{
    const QStyleOptionButton button = buttonOption(option);
    // Measures an ampersand in the title as a mnemonic mark, not as a character; the style then
    // adds the button's frame.
    const QSize text = option.fontMetrics.size(Qt::TextShowMnemonic, title_);
    return styleOf(option)->sizeFromContents(QStyle::CT_PushButton, &button, text, option.widget);
}

QRect ZEVOButtonCell::buttonRect(const QStyleOptionViewItem& option) const
{
    const QSize size = buttonSize(option);
    const QRect cell = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    const int width = std::min(size.width(), cell.width());
    const int height = std::min(size.height(), option.rect.height());
    // Left-aligned and centred vertically. A button of 80 by 24 in a cell 100 by 30 sits 2 from
    // the left and 3 from the top; in a smaller cell it shrinks to fit.
    return {cell.left(), option.rect.top() + (option.rect.height() - height) / 2, width, height};
}

void ZEVOButtonCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    item.text.clear();
    item.icon = {};
    const QStyle* style = styleOf(option);
    // Draws the item's panel first, so selection and hover colours show around the button and in
    // cells without one.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, option.widget);
    if (!showsButton(index))
        return;
    QStyleOptionButton button = buttonOption(option);
    button.rect = buttonRect(option);
    // The live mouse state is checked too: a release that does not reach editorEvent leaves
    // pressed_ set, and the button would otherwise stay sunken.
    if (pressed_ == index && (QApplication::mouseButtons() & Qt::LeftButton)) {
        button.state &= ~QStyle::State_Raised;
        button.state |= QStyle::State_Sunken;
    }
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

QSize ZEVOButtonCell::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Rows keep one height; only a shown button widens its column.
    const QSize button = buttonSize(option);
    // A button of 80 by 24 gives 84 by 26, a cell without one 4 by 26.
    return {(showsButton(index) ? button.width() : 0) + 2 * kMargin, button.height() + kMargin};
}

bool ZEVOButtonCell::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case the second of two
    // quick clicks would be lost.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Cleared first, so a press that misses the button leaves no earlier cell for the release
        // to match.
        pressed_ = QPersistentModelIndex();
        if (mouse->button() != Qt::LeftButton || !showsButton(index)
            || !buttonRect(option).contains(mouse->position().toPoint()))
            return false;
        pressed_ = index;
        repaint(option);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press on one cell released over another does not count, nor does a release beside the
        // button.
        const bool click = mouse->button() == Qt::LeftButton && pressed_ == index && showsButton(index)
            && buttonRect(option).contains(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton)
            pressed_ = QPersistentModelIndex();
        repaint(option);
        // Emitted last, after the state is cleared: a connected slot may change the model, and the
        // index is not used afterwards.
        if (click)
            emit clicked(index);
        return click;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || !showsButton(index))
            return false;
        emit clicked(index);
        return true;
    }
    default: return false;
    }
}
