/*
 * Flattens the kinds, their tools and the tools' channels into a vector of nodes and serves it to
 * Qt as a tree. A model index carries a node's position in that vector, and nodeOf() turns it
 * back. The set of rows is a snapshot taken by rebuild(), but cell() works out each button's look
 * from the live objects and the host at every call, for drawing and clicking alike. Nodes hold
 * plain pointers to tools and channels, so reload() has to run after one of these goes and before
 * its row is asked for again.
 */
#include "ZEVOProjectViewDataSource.h"

#include "OVRAElement.h"
#include "UIStrings.h"
#include "ZEVODeviceChannelDataSource.h"
#include "ZEVOPlugIn.h"
#include "ZEVOProjectOutlineHost.h"
#include "ZEVOShellIcons.h"
#include "ZEVOToolRegistry.h"
#include "ZEVOWindowAlertPresenter.h"
#include "ZVODataChannelCore.h"
#include "ZVOLiveModuleCore.h"

#include <QAction>
#include <QSize>

#include <algorithm>

namespace {

// The running, arming and channels of a live tool; nullptr for any other.
ZVOLiveModuleCore* live(ZEVOPlugIn* tool)
{
    // isLiveTool() is asked before the cast, and a null tool stops at the first test, so callers
    // need only check the result.
    return tool && tool->isLiveTool() ? dynamic_cast<ZVOLiveModuleCore*>(tool) : nullptr;
}

QString text(const std::string& s) { return QString::fromStdString(s); }

} // namespace

const char* ZEVOProjectViewDataSource::columnIdentifier(int column)
{
    // The order must be that of the Column enum, since the column number is used directly as the
    // subscript.
    static const char* const identifiers[ColumnCount] = {"Label",  "AddRemove", "Start", "Capture",
                                                         "Export", "Hide",      "Arm"};
    return column >= 0 && column < ColumnCount ? identifiers[column] : "";
}

ZEVOProjectViewDataSource::ZEVOProjectViewDataSource(const ZEVOToolRegistry& registry, ZEVOProjectOutlineHost& host,
                                                     QObject* parent)
    : QAbstractItemModel(parent),
      registry_(registry),
      host_(host)
{
    // One item for each kind, made once and kept: a reload renews the nodes but not these items.
    for (std::size_t k = 0; k < registry.kindCount(); ++k)
        items_.push_back(std::make_unique<ZEVOProjectViewItem>(registry, k));
    // No reset signals are needed here, because no view can be attached during construction.
    rebuild();
}

ZEVOProjectViewDataSource::~ZEVOProjectViewDataSource() = default;

void ZEVOProjectViewDataSource::addPlugIn(std::size_t kindIndex)
{
    if (kindIndex >= registry_.kindCount())
        return;
    // The reset tells views to drop their indexes. It has to enclose the whole change, since old
    // node positions mean nothing once rebuild() has run.
    beginResetModel();
    items_.push_back(std::make_unique<ZEVOProjectViewItem>(registry_, kindIndex));
    rebuild();
    endResetModel();
}

void ZEVOProjectViewDataSource::reload()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

void ZEVOProjectViewDataSource::rebuild()
{
    nodes_.clear();
    nodes_.emplace_back(); // the root
    // Appends a node and links it with its parent. The row is the number of children the parent
    // had before, so the first child gets 0. Parents are named by position and looked up again
    // after push_back(), which may move the vector and would leave a reference dangling.
    const auto add = [this](int parent, Node node) {
        node.parent = parent;
        node.row = int(nodes_[std::size_t(parent)].children.size());
        const int id = int(nodes_.size());
        nodes_.push_back(std::move(node));
        nodes_[std::size_t(parent)].children.push_back(id);
        return id;
    };
    for (std::size_t k = 0; k < items_.size(); ++k) {
        // A kind with one tool of two channels, followed by an empty kind, gives root 0, kind 0 at
        // 1, its tool at 2, the channels at 3 and 4, and the second kind at 5.
        const int kindId = add(0, Node {RowKind::Kind, -1, 0, k, nullptr, nullptr, {}});
        for (ZEVOPlugIn* tool : items_[k]->instances()) {
            const int toolId = add(kindId, Node {RowKind::Tool, -1, 0, k, tool, nullptr, {}});
            // Only a tool that captures data opens onto its channels.
            ZVOLiveModuleCore* core = tool->supportsDataCapture() ? live(tool) : nullptr;
            // Such a tool keeps its row but has no children.
            if (!core)
                continue;
            // A null channel is skipped without leaving a gap, so a channel's row can be smaller
            // than its index in the tool.
            for (unsigned c = 0; c < core->dataChannelCount(); ++c)
                if (ZVODataChannelCore* channel = core->dataChannelAtIndex(c))
                    add(toolId, Node {RowKind::Channel, -1, 0, k, tool, channel, {}});
        }
    }
}

const ZEVOProjectViewDataSource::Node* ZEVOProjectViewDataSource::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the root, as Qt's model interface has it. Callers that want a
    // real row must therefore test isValid() themselves before asking.
    if (!index.isValid())
        return &nodes_[0];
    // After a reload an old index may point past the end, which gives nullptr, or at a different
    // row, which cannot be noticed here. Plain indexes must not be kept across a reload.
    const auto id = std::size_t(index.internalId());
    return id < nodes_.size() ? &nodes_[id] : nullptr;
}

ZEVOPlugIn* ZEVOProjectViewDataSource::toolAt(const QModelIndex& index) const
{
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    // The kind is tested because a channel's node also carries the tool it belongs to; a channel
    // row gives nullptr here.
    return node && node->kind == RowKind::Tool ? node->tool : nullptr;
}

ZVODataChannelCore* ZEVOProjectViewDataSource::channelAt(const QModelIndex& index) const
{
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    // No test of the kind is needed: rebuild() sets a channel on channel nodes only.
    return node ? node->channel : nullptr;
}

const ZEVOProjectViewItem* ZEVOProjectViewDataSource::kindAt(const QModelIndex& index) const
{
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    return node && node->kind == RowKind::Kind ? items_[node->item].get() : nullptr;
}

QModelIndex ZEVOProjectViewDataSource::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (!node || row < 0 || column < 0 || column >= ColumnCount || row >= int(node->children.size()))
        return {};
    // The child's node position goes into the index, so every column of a row shares the same id
    // and differs only in its column number.
    return createIndex(row, column, quintptr(node->children[std::size_t(row)]));
}

QModelIndex ZEVOProjectViewDataSource::parent(const QModelIndex& child) const
{
    const Node* node = child.isValid() ? nodeOf(child) : nullptr;
    // Position 0 is the root, which has no index of its own; a kind's parent is therefore the
    // invalid index.
    if (!node || node->parent <= 0)
        return {};
    return createIndex(nodes_[std::size_t(node->parent)].row, 0, quintptr(node->parent));
}

int ZEVOProjectViewDataSource::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, the usual rule for Qt tree models; the action cells are leaves.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const Node* node = nodeOf(parent);
    return node ? int(node->children.size()) : 0;
}

int ZEVOProjectViewDataSource::columnCount(const QModelIndex&) const { return ColumnCount; }

bool ZEVOProjectViewDataSource::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

bool ZEVOProjectViewDataSource::kindHasTools(const Node& node) const { return items_[node.item]->count() > 0; }

bool ZEVOProjectViewDataSource::allHidden(const Node& node) const
{
    const std::vector<ZEVOPlugIn*>& tools = items_[node.item]->instances();
    // The test for an empty list matters, as all_of() is true for no elements and a kind without
    // tools would count as hidden.
    return !tools.empty() && std::all_of(tools.begin(), tools.end(), [](ZEVOPlugIn* t) { return t->isModuleHidden(); });
}

// Visible and enabled are set apart from each other: a cell may be enabled and still not be drawn,
// such as Arm on a kind's row. A column that sets nothing for a row leaves the defaults, which
// give a transparent, disabled cell.
ZEVOProjectViewDataSource::Cell ZEVOProjectViewDataSource::cell(const Node& node, int column) const
{
    Cell c;
    const ZEVOProjectViewItem& item = *items_[node.item];
    ZEVOPlugInClass* kindClass = item.plugInClass();
    const bool hasTools = node.kind == RowKind::Kind && kindHasTools(node);
    ZVOLiveModuleCore* core = node.kind == RowKind::Tool ? live(node.tool) : nullptr;
    switch (column) {
    case AddRemove:
        c.enabled = true;
        if (node.kind == RowKind::Kind) {
            c.visible = host_.shouldAddToolsWithPlugInName(item.plugInName());
            c.image = QStringLiteral("Add");
        } else {
            // A live channel belongs to its running source and offers no delete button; a captured
            // copy does.
            c.visible = node.kind == RowKind::Tool || !node.channel->isLive();
            c.image = QStringLiteral("Delete");
        }
        break;
    case Start:
        c.hasValue = node.kind != RowKind::Channel;
        if (node.kind == RowKind::Kind) {
            // The host answers the opposite question, so the value is true as soon as one tool of
            // the kind runs, and the button then reads "Stop All".
            c.value = !host_.noToolsRunningWithPlugInName(item.plugInName());
            if (kindClass && kindClass->isLiveTool()) {
                c.title = c.value ? QStringLiteral("Stop All") : QStringLiteral("Start All");
                c.visible = c.enabled = hasTools;
            }
        } else if (core) {
            c.value = core->toolIsRunning();
            c.title = c.value ? QStringLiteral("Stop") : QStringLiteral("Start");
            c.visible = c.enabled = true;
        } else {
            c.enabled = true;
        }
        break;
    case Capture:
        if (node.kind == RowKind::Kind) {
            if (kindClass && kindClass->supportsDataCapture()) {
                c.title = QStringLiteral("Capture All");
                c.visible = c.enabled = hasTools;
            }
        } else if (node.kind == RowKind::Tool && node.tool->supportsDataCapture()) {
            c.title = QStringLiteral("Capture");
            c.visible = c.enabled = true;
        }
        break;
    case Export:
        if (node.kind == RowKind::Kind) {
            if (kindClass && kindClass->supportsDataExport()) {
                c.title = QStringLiteral("Export All...");
                c.visible = c.enabled = hasTools;
            }
        } else if (node.kind == RowKind::Channel || node.tool->supportsDataExport()) {
            c.title = QStringLiteral("Export...");
            c.visible = c.enabled = true;
        }
        break;
    case Hide:
        if (node.kind == RowKind::Kind) {
            c.hasValue = true;
            // With two of three windows hidden the value is false and the button reads "Hide All";
            // only when the third is hidden too does it become "Show All".
            c.value = allHidden(node);
            c.title = c.value ? QStringLiteral("Show All") : QStringLiteral("Hide All");
            c.visible = c.enabled = hasTools;
        } else if (node.kind == RowKind::Tool) {
            c.hasValue = true;
            c.value = node.tool->isModuleHidden();
            c.title = c.value ? QStringLiteral("Show") : QStringLiteral("Hide");
            c.visible = c.enabled = true;
        }
        break;
    case Arm:
        c.enabled = true;
        if (core) {
            c.hasValue = c.visible = true;
            c.value = core->isArmed();
        }
        break;
    default: break;
    }
    return c;
}

QVariant ZEVOProjectViewDataSource::data(const QModelIndex& index, int role) const
{
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node)
        return {};
    // The heights apply to every column of the row. The width of -1 means that the model has no
    // wish for it.
    if (role == Qt::SizeHintRole)
        return QSize(-1,
                     node->kind == RowKind::Kind       ? kKindRowHeight
                         : node->kind == RowKind::Tool ? kToolRowHeight
                                                       : kOtherRowHeight);
    if (index.column() == Label) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            if (node->kind == RowKind::Kind)
                return text(items_[node->item]->displayName());
            if (node->kind == RowKind::Tool)
                return text(node->tool->moduleName());
            // An element shows its name, any other channel its label. rename() makes the same
            // choice, so that an edit changes the text shown here.
            if (auto* element = dynamic_cast<OVRAElement*>(node->channel))
                return text(element->name());
            return text(node->channel->label());
        case Qt::DecorationRole:
            return node->kind == RowKind::Kind ? QVariant(items_[node->item]->plugInIcon()) : QVariant();
        case ZEVOCellVisibleRole: return true;
        default: return {};
        }
    }
    const Cell c = cell(*node, index.column());
    switch (role) {
    case Qt::DisplayRole: return c.title;
    case Qt::DecorationRole:
        return c.visible && !c.image.isEmpty() ? QVariant(ZEVOShellIcons::named(c.image)) : QVariant();
    case ZEVOCellImageRole: return c.image;
    case Qt::CheckStateRole: return c.hasValue ? QVariant(c.value ? Qt::Checked : Qt::Unchecked) : QVariant();
    case ZEVOCellVisibleRole: return c.visible;
    default: return {};
    }
}

Qt::ItemFlags ZEVOProjectViewDataSource::flags(const QModelIndex& index) const
{
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node)
        return Qt::NoItemFlags;
    // The cells are never marked as user-checkable, although some give a check state: the standard
    // delegate then leaves them alone, and the value changes through clickCell() only.
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    if (index.column() == Label) {
        f |= Qt::ItemIsEnabled;
        if (node->kind != RowKind::Kind)
            f |= Qt::ItemIsEditable;
        return f;
    }
    if (cell(*node, index.column()).enabled)
        f |= Qt::ItemIsEnabled;
    return f;
}

QVariant ZEVOProjectViewDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    static const char* const titles[ColumnCount] = {"Project", "", "Start", "Capture", "Export", "Hide", "Arm"};
    return QString::fromLatin1(titles[section]);
}

bool ZEVOProjectViewDataSource::isClickable(const QModelIndex& index) const
{
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node || index.column() == Label)
        return false;
    // Being drawn decides, not being enabled: an enabled but transparent cell takes no click.
    const Cell c = cell(*node, index.column());
    if (!c.visible)
        return false;
    switch (index.column()) {
    case Start:
    case Capture:
    // AddRemove is not held to this, so that the first tool of an empty kind can be created.
    case Hide: return node->kind != RowKind::Kind || kindHasTools(*node);
    // A visible export cell always exports what its row shows.
    case Export:
    case AddRemove:
    case Arm: return true;
    default: return false;
    }
}

void ZEVOProjectViewDataSource::clickCell(const QModelIndex& index, bool onLastRow)
{
    if (!isClickable(index))
        return;
    // The row's objects, kept: an effect may reload the rows.
    const Node node = *nodeOf(index);
    // This reference outlives a reload, because the item is held by pointer and rebuild() replaces
    // only the nodes.
    const ZEVOProjectViewItem& item = *items_[node.item];
    const Cell c = cell(node, index.column());
    // The state wanted after the click: a shown window has the Hide value false, so
    // setModuleHidden() gets true. The columns without a value do not use it.
    const bool value = !c.value;
    ZVOLiveModuleCore* core = node.kind == RowKind::Tool ? live(node.tool) : nullptr;
    switch (index.column()) {
    case AddRemove:
        if (node.kind == RowKind::Kind)
            host_.newTool(item.plugInName());
        else if (node.kind == RowKind::Tool)
            removeTool(node.tool, onLastRow);
        else if (!node.channel->isLive())
            removeCapturedChannel(node.channel);
        return;
    case Start:
        if (node.kind == RowKind::Kind) {
            host_.startTools(value, item.plugInName());
        } else if (core) {
            if (!value) {
                core->stopTool();
            } else if (!core->toolIsRunning()) {
                // toggleAnalyzer() takes an action, and a click in the outline has none to give,
                // so a temporary one stands in for the length of the call.
                QAction temp(QStringLiteral("Temp"));
                core->toggleAnalyzer(&temp);
            }
        }
        // On a kind's row the node has no tool, so the host receives nullptr.
        host_.notifyOfModuleStart(node.tool);
        return;
    case Capture:
        if (node.kind == RowKind::Kind)
            host_.captureDataInModulesWithName(item.plugInName());
        else if (core)
            core->captureCurrentData(this);
        return;
    case Export:
        if (node.kind == RowKind::Kind)
            host_.exportDataFromModulesWithName(item.plugInName());
        else if (node.kind == RowKind::Tool)
            host_.exportDataFromModule(node.tool);
        else
            host_.exportDataFromChannel(node.channel);
        return;
    case Hide:
        if (node.kind == RowKind::Kind)
            host_.hideModules(value, item.plugInName());
        else
            node.tool->setModuleHidden(value);
        reload();
        return;
    case Arm:
        if (core) {
            core->setIsArmed(value);
            host_.notifyOfModuleArm(node.tool);
        }
        return;
    default: return;
    }
}

void ZEVOProjectViewDataSource::removeTool(ZEVOPlugIn* tool, bool onLastRow)
{
    if (onLastRow) {
        removalTimer_ = std::make_unique<QTimer>();
        removalTimer_->setSingleShot(true);
        // The source is the connection's context and also owns the timer, so the removal cannot
        // fire after the source has been destroyed. The tool may go earlier, which is why
        // delayedItemRemoval() asks the registry before using the pointer.
        connect(removalTimer_.get(), &QTimer::timeout, this, [this, tool] { delayedItemRemoval(tool); });
        removalTimer_->start(kDelayedRemovalMilliseconds);
    } else {
        tool->closeModule(this);
    }
    host_.refreshProjectOutlineView();
}

void ZEVOProjectViewDataSource::delayedItemRemoval(ZEVOPlugIn* tool)
{
    // The tool may have gone meanwhile (closed by its own window, a new
    // project): then there is nothing to ask.
    if (!registry_.holdsModule(tool))
        return;
    tool->closeModule(this);
    host_.refreshProjectOutlineView();
}

void ZEVOProjectViewDataSource::removeCapturedChannel(ZVODataChannelCore* channel)
{
    ZEVOWindowAlert alert;
    alert.style = ZEVOWindowAlert::Style::Warning;
    alert.title = tsl::uiString("DataMayBeLost");
    alert.message = tsl::uiString("PromptToSaveProject");
    alert.buttons = {tsl::uiString("YES"), tsl::uiString("NO"), tsl::uiString("Cancel")};
    // The answer follows the order of the buttons: 0 saves and then removes, 1 removes without
    // saving, and anything else, such as Cancel, keeps the channel.
    const int answer = ZEVOWindowAlertPresenter::shared().runAlert(alert);
    if (answer == 0) {
        // Saving comes before the removal, while the captured data still exists.
        host_.saveProject(this);
        host_.setProjectNeedsSave(false);
    }
    if (answer == 0 || answer == 1) {
        // The host is told first, while the channel is still there to be passed on. It receives
        // nullptr if the channel is not an OVRAElement.
        host_.notifyOfCapturedDataRemoval(dynamic_cast<OVRAElement*>(channel));
        // The owning window may free the channel inside this call.
        channel->destroyCapturedData();
    }
    host_.refreshProjectOutlineView();
}

bool ZEVOProjectViewDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const Node* node = index.isValid() ? nodeOf(index) : nullptr;
    // Only the name of a tool or channel can be edited; the name of a kind is refused, in
    // agreement with flags().
    if (!node || role != Qt::EditRole || index.column() != Label || node->kind == RowKind::Kind)
        return false;
    rename(*node, value.toString());
    return true;
}

void ZEVOProjectViewDataSource::rename(const Node& node, const QString& name)
{
    if (node.kind == RowKind::Tool) {
        node.tool->setModuleName(name.toStdString());
        return;
    }
    if (auto* element = dynamic_cast<OVRAElement*>(node.channel))
        element->setName(name.toStdString());
    else
        node.channel->setLabel(name.toStdString());
    // A live channel's name is reported as a change of device parameters, while a captured copy
    // only needs the outline redrawn. The host is called last because a refresh may rebuild the
    // nodes, and the node passed in is a reference into them.
    if (node.channel->isLive())
        host_.notifyOfDeviceParametersChange();
    else
        host_.refreshProjectOutlineView();
}
