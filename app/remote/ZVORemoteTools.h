#pragma once
// The proxies of the peer's tools (ZVORemoteTool and its seven kinds) and
// of its audio device, each with its fields as script properties. The
// signal generator, octave analyzer, dual FFT analyzer and audio device
// bear fixed names; the room analyzer, meter, dosimeter and scope the names
// the peer gives them. In the local role (standing for this application) a
// refresh clears the measured values before a report, and the band labels
// and the room parameters' names are derived, not received. Main thread.

#include "ZVORemoteProxyElement.h"

#include <memory>

class ZVORemoteTool : public ZVORemoteProxyElement {
protected:
    using ZVORemoteProxyElement::ZVORemoteProxyElement;
};

class ZVORemoteToolSigGen : public ZVORemoteTool {
public:
    explicit ZVORemoteToolSigGen(ZVORemoteApp* app);
};

class ZVORemoteToolOctave : public ZVORemoteTool {
public:
    explicit ZVORemoteToolOctave(ZVORemoteApp* app);
    void refresh() override;
    ZVOValue fieldValue(std::string_view code) const override;
};

class ZVORemoteToolDFFT : public ZVORemoteTool {
public:
    explicit ZVORemoteToolDFFT(ZVORemoteApp* app);
};

class ZVORemoteToolRoomAnalyzer : public ZVORemoteTool {
public:
    explicit ZVORemoteToolRoomAnalyzer(ZVORemoteApp* app);
    void refresh() override;
    ZVOValue fieldValue(std::string_view code) const override;

protected:
    void didSet(const ZVORemoteField& field) override;
};

class ZVORemoteToolMeter : public ZVORemoteTool {
public:
    explicit ZVORemoteToolMeter(ZVORemoteApp* app);
};

class ZVORemoteToolDosimeter : public ZVORemoteTool {
public:
    explicit ZVORemoteToolDosimeter(ZVORemoteApp* app);
};

class ZVORemoteToolScope : public ZVORemoteTool {
public:
    explicit ZVORemoteToolScope(ZVORemoteApp* app);
};

class ZVORemoteAudioDevice : public ZVORemoteProxyElement {
public:
    explicit ZVORemoteAudioDevice(ZVORemoteApp* app);
    void refresh() override;
};

// A tool proxy of that kind (not the audio device).
std::unique_ptr<ZVORemoteTool> ZVOMakeRemoteTool(ZVOToolKind kind, ZVORemoteApp* app);

// The band labels of an octave (bandwidth 0) or third-octave (above 0)
// display: 10 from "31.5 ", or 31 from "20 " to "20 k".
std::vector<std::string> ZVOBandLabels(long long bandwidth);
