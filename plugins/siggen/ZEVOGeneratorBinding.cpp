/*
 * Keeps a control and a generator property in step through two opposite paths. A reported change
 * runs the reader, the optional transformer and then the show function; an edit runs the reverse
 * transformer and then the writer. A flag shared by both paths stops a value being shown from
 * returning as an edit. Each factory installs the show function, connects the control's signal if
 * edits are to be stored, and refreshes last so that the control starts with the current value.
 */
#include "ZEVOGeneratorBinding.h"

#include "ZEVOGenerator.h"
#include "ZEVOSigGenValueTransformers.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QDoubleSpinBox>

#include <cmath>

ZEVOGeneratorBinding::ZEVOGeneratorBinding(ZEVOGenerator& generator, std::string property, Reader read, Writer write,
                                           std::string transformerName)
    : generator_(generator),
      property_(std::move(property)),
      read_(std::move(read)),
      write_(std::move(write)),
      transformerName_(std::move(transformerName))
{
    // Only the report made after a change counts, and only for this property. The binding's
    // address is the key under which the destructor removes the observer; as the callback captures
    // that address, it must not stay registered longer than the binding lives.
    generator_.addPropertyObserver(this, [this](const std::string& name, ZEVOGenerator::Change change) {
        if (change == ZEVOGenerator::Change::Did && name == property_)
            refresh();
    });
}

ZEVOGeneratorBinding::~ZEVOGeneratorBinding() { generator_.removePropertyObserver(this); }

tsl::Value ZEVOGeneratorBinding::shownValue() const
{
    const tsl::Value value = read_();
    if (transformerName_.empty())
        return value;
    const auto transformer = ZEVOValueTransformers::valueTransformer(transformerName_);
    return transformer ? transformer->transformedValue(value) : tsl::Value();
}

tsl::Value ZEVOGeneratorBinding::storedValue(const tsl::Value& controlValue) const
{
    if (transformerName_.empty())
        return controlValue;
    const auto transformer = ZEVOValueTransformers::valueTransformer(transformerName_);
    // An empty answer here makes controlChanged drop the edit, so a one-way transformer leaves the
    // property untouched.
    if (!transformer || !transformer->allowsReverseTransformation())
        return {};
    return transformer->reverseTransformedValue(controlValue);
}

void ZEVOGeneratorBinding::refresh()
{
    // Nothing can be shown until a factory has called setShow.
    if (!show_)
        return;
    const tsl::Value value = shownValue();
    if (value.isNone())
        return;
    // Setting a slider or a check box emits its change signal at once, which calls controlChanged
    // inside show_. Without the flag the control's rounded value would overwrite the property:
    // with 100 steps, 0.256 is shown at position 26 and would be stored as 0.26.
    showing_ = true;
    show_(value);
    showing_ = false;
}

void ZEVOGeneratorBinding::controlChanged(const tsl::Value& controlValue)
{
    if (showing_ || !write_)
        return;
    const tsl::Value value = storedValue(controlValue);
    if (!value.isNone())
        write_(value);
}

std::unique_ptr<ZEVOGeneratorBinding> ZEVOGeneratorBinding::slider(QAbstractSlider* control, double steps,
                                                                   ZEVOGenerator& generator, std::string property,
                                                                   Reader read, Writer write, std::string transformer)
{
    auto binding = std::make_unique<ZEVOGeneratorBinding>(generator, std::move(property), std::move(read),
                                                          std::move(write), std::move(transformer));
    // The guarded pointer becomes null when the control is destroyed, so a later report does
    // nothing instead of reaching a deleted widget.
    QPointer<QAbstractSlider> guard(control);
    binding->setShow([guard, steps](const tsl::Value& v) {
        if (guard)
            guard->setValue(static_cast<int>(std::lround(v.toDouble() * steps)));
    });
    auto* self = binding.get();
    // With the binding as context, the connection ends when the binding is destroyed. The division
    // is in floating point because steps is a double: position 26 of 100 steps gives 0.26, which
    // is still the transformed value and goes through storedValue.
    connect(control, &QAbstractSlider::valueChanged, self,
            [self, steps](int position) { self->controlChanged(tsl::Value(position / steps)); });
    binding->refresh();
    return binding;
}

std::unique_ptr<ZEVOGeneratorBinding> ZEVOGeneratorBinding::field(QDoubleSpinBox* control, ZEVOGenerator& generator,
                                                                  std::string property, Reader read, Writer write,
                                                                  std::string transformer)
{
    auto binding = std::make_unique<ZEVOGeneratorBinding>(generator, std::move(property), std::move(read),
                                                          std::move(write), std::move(transformer));
    QPointer<QDoubleSpinBox> guard(control);
    binding->setShow([guard](const tsl::Value& v) {
        if (guard)
            guard->setValue(v.toDouble());
    });
    auto* self = binding.get();
    // editingFinished comes on Return or loss of focus, so half-typed numbers do not reach the
    // generator through this connection. It can also come with the value unchanged, which is then
    // written again.
    connect(control, &QDoubleSpinBox::editingFinished, self, [self, guard] {
        if (guard)
            self->controlChanged(tsl::Value(guard->value()));
    });
    binding->refresh();
    return binding;
}

std::unique_ptr<ZEVOGeneratorBinding> ZEVOGeneratorBinding::check(QAbstractButton* control, ZEVOGenerator& generator,
                                                                  std::string property, Reader read, Writer write)
{
    auto binding =
        std::make_unique<ZEVOGeneratorBinding>(generator, std::move(property), std::move(read), std::move(write));
    QPointer<QAbstractButton> guard(control);
    binding->setShow([guard](const tsl::Value& v) {
        if (guard)
            guard->setChecked(v.toBool());
    });
    auto* self = binding.get();
    // toggled fires for setChecked as well as for clicks, so this connection relies on the showing
    // flag.
    connect(control, &QAbstractButton::toggled, self, [self](bool on) { self->controlChanged(tsl::Value(on)); });
    binding->refresh();
    return binding;
}

std::unique_ptr<ZEVOGeneratorBinding> ZEVOGeneratorBinding::choice(QButtonGroup* control, ZEVOGenerator& generator,
                                                                   std::string property, Reader read, Writer write)
{
    auto binding =
        std::make_unique<ZEVOGeneratorBinding>(generator, std::move(property), std::move(read), std::move(write));
    QPointer<QButtonGroup> guard(control);
    binding->setShow([guard](const tsl::Value& v) {
        if (!guard)
            return;
        // An id that no button in the group has gives null, and the buttons then stay as they
        // were.
        if (QAbstractButton* button = guard->button(static_cast<int>(v.toInt())))
            button->setChecked(true);
    });
    auto* self = binding.get();
    // idClicked comes from clicks and not from setChecked, so showing a choice does not raise it.
    connect(control, &QButtonGroup::idClicked, self, [self](int id) { self->controlChanged(tsl::Value(id)); });
    binding->refresh();
    return binding;
}

std::unique_ptr<ZEVOGeneratorBinding> ZEVOGeneratorBinding::title(QAbstractButton* control, ZEVOGenerator& generator,
                                                                  std::string property, Reader read,
                                                                  std::string transformer)
{
    // The empty writer makes controlChanged return early, and no signal is connected, so data
    // flows only from the property to the title.
    auto binding = std::make_unique<ZEVOGeneratorBinding>(generator, std::move(property), std::move(read), Writer {},
                                                          std::move(transformer));
    QPointer<QAbstractButton> guard(control);
    binding->setShow([guard](const tsl::Value& v) {
        if (guard)
            guard->setText(QString::fromStdString(v.toString()));
    });
    binding->refresh();
    return binding;
}
