#pragma once
// The common shape of the proxies of the peer's tools and audio device: a
// script element under the application proxy that holds the last known
// value of each parameter, named by its wire code, with one script property
// per field. A script change runs the setter rule: the value is stored
// (held to its range where the field clamps) and sent through the
// application proxy's link in the setter form, 'S' in the remote role and
// 'R' in the local role; a clamping field sends the value it was given, the
// receiver clamps again. Values from the peer are stored as received,
// never echoed. Main thread.

#include "OVRAElement.h"
#include "ScriptProperties.h"
#include "ZVORemoteModel.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class ZVORemoteApp;

enum class ZVORemoteFieldType : std::uint8_t { Boolean, Integer, Real, Text, Reals, Texts };

enum class ZVORemoteFieldAccess : std::uint8_t {
    Sending, // stores, then tells the peer
    Plain, // stores only
    ReadOnly, // changes on receipt, refresh or derivation only
};

struct ZVORemoteField {
    const char* name; // the script property
    std::string_view code;
    ZVORemoteFieldType type;
    ZVORemoteFieldAccess access;
    // The setter stores the value held to the receipt's range.
    bool clamps = false;
};

class ZVORemoteProxyElement : public OVRAElement, public ZVORemoteProxy, public tsl::ScriptPropertyOwner {
public:
    ~ZVORemoteProxyElement() override;

    // The owning application proxy; none for a proxy of its own.
    ZVORemoteApp* app() const { return app_; }
    std::span<const ZVORemoteField> fields() const { return fields_; }

    // ZVORemoteProxy
    ZVOToolKind kind() const override { return kind_; }
    std::string name() const override { return OVRAElement::name(); }
    void setName(const std::string& name) override { OVRAElement::setName(name); }
    ZVOValue value(const ZVOParameterSpec& parameter) const override { return fieldValue(parameter.code); }
    void store(const ZVOParameterSpec& parameter, ZVOValue value) override;
    void refresh() override {}

    // A field's value as its getter answers it (none while never set).
    virtual ZVOValue fieldValue(std::string_view code) const;
    // The setter of the field with this code, by its access: sending,
    // plain, or nothing for a read-only one.
    void set(std::string_view code, ZVOValue value);

    bool boolean(std::string_view code) const;
    long long integer(std::string_view code) const;
    double real(std::string_view code) const;
    std::string text(std::string_view code) const;
    std::vector<double> reals(std::string_view code) const;
    std::vector<std::string> texts(std::string_view code) const;

    std::string scriptingClassName() const override { return scriptingClass_; }
    const tsl::ScriptProperties& scriptProperties() const override { return scriptProperties_; }

protected:
    ZVORemoteProxyElement(ZVOToolKind kind, ZVORemoteApp* app, std::span<const ZVORemoteField> fields,
                          std::string scriptingClass);

    // The app stands for this application (local role).
    bool localRole() const;
    // Stores without any rule (refresh, derivation, receipt).
    void put(std::string_view code, ZVOValue value);
    // Said after a sending setter stored its value.
    virtual void didSet(const ZVORemoteField&) {}

private:
    void declareScriptProperties();
    const ZVORemoteField* field(std::string_view code) const;
    const ZVOValue* stored(std::string_view code) const;

    ZVOToolKind kind_;
    ZVORemoteApp* app_;
    std::span<const ZVORemoteField> fields_;
    std::string scriptingClass_;
    std::vector<std::pair<std::string, ZVOValue>> values_;
    tsl::ScriptProperties scriptProperties_;
};
