#pragma once
// Binds one control of the generator window to one generator property,
// optionally through a named value transformer (ZEVOSigGenValueTransformers):
// the control shows the transformed property whenever the generator reports
// a change of it, and a user's edit stores the reverse-transformed value.
// Reports arrive on the main thread (ZEVOGenerator's contract), so the
// control is only ever touched there. An edit that arrives while the
// control is being shown is not stored back.
//
// The binding must be destroyed before its generator; its control may go
// first (the binding then shows nothing).

#include "Value.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QAbstractSlider;
class QButtonGroup;
class QDoubleSpinBox;
class ZEVOGenerator;

class ZEVOGeneratorBinding : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<tsl::Value()>;
    using Writer = std::function<void(const tsl::Value&)>;

    ZEVOGeneratorBinding(ZEVOGenerator& generator, std::string property, Reader read, Writer write,
                         std::string transformerName = {});
    ~ZEVOGeneratorBinding() override;

    // A slider whose integer positions are the value × steps.
    static std::unique_ptr<ZEVOGeneratorBinding> slider(QAbstractSlider* control, double steps,
                                                        ZEVOGenerator& generator, std::string property, Reader read,
                                                        Writer write, std::string transformer = {});
    static std::unique_ptr<ZEVOGeneratorBinding> field(QDoubleSpinBox* control, ZEVOGenerator& generator,
                                                       std::string property, Reader read, Writer write,
                                                       std::string transformer = {});
    // A checkable button's state.
    static std::unique_ptr<ZEVOGeneratorBinding> check(QAbstractButton* control, ZEVOGenerator& generator,
                                                       std::string property, Reader read, Writer write);
    // The checked button's id in the group.
    static std::unique_ptr<ZEVOGeneratorBinding> choice(QButtonGroup* control, ZEVOGenerator& generator,
                                                        std::string property, Reader read, Writer write);
    // A button's title from a text transformer; read only.
    static std::unique_ptr<ZEVOGeneratorBinding> title(QAbstractButton* control, ZEVOGenerator& generator,
                                                       std::string property, Reader read, std::string transformer);

    // The property as the control shows it, and the control's value as the
    // property stores it; none when the transformer is missing or refuses.
    tsl::Value shownValue() const;
    tsl::Value storedValue(const tsl::Value& controlValue) const;
    // Shows the property now.
    void refresh();
    // The control's new value: stored unless it is being shown.
    void controlChanged(const tsl::Value& controlValue);

private:
    void setShow(std::function<void(const tsl::Value&)> show) { show_ = std::move(show); }

    ZEVOGenerator& generator_;
    std::string property_;
    Reader read_;
    Writer write_;
    std::string transformerName_;
    std::function<void(const tsl::Value&)> show_;
    bool showing_ = false;
};
