#pragma once
// Plug-ins of Debian's lv2-examples, swh-lv2 and mda-lv2 packages that the
// LV2 tests drive, and the world of Debian's plug-in folder they come from.

#include "LV2World.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace lv2test {

constexpr const char* kDebianLV2Path = "/usr/lib/lv2";

// Impulses of 1.0, one each sample rate / frequency samples.
constexpr const char* kImpulses = "http://plugin.org.uk/swh-plugins/impulse_fc";
// Sine and cosine with a smoothed phase increment (stereo out).
constexpr const char* kSinCos = "http://plugin.org.uk/swh-plugins/sinCos";
constexpr const char* kAnalogueOsc = "http://plugin.org.uk/swh-plugins/analogueOsc";
// out = in · 10^(gain / 20), gain in dB with scale points.
constexpr const char* kAmp = "http://lv2plug.in/plugins/eg-amp";
// Reports its delay in samples on a control output.
constexpr const char* kLatency = "http://plugin.org.uk/swh-plugins/artificialLatency";
// A synthesizer played by MIDI events, with shipped presets.
constexpr const char* kJX10 = "http://drobilla.net/plugins/mda/JX10";
constexpr const char* kDX10 = "http://drobilla.net/plugins/mda/DX10";
// Requires the worker and default-state features, which the host lacks.
constexpr const char* kSampler = "http://lv2plug.in/plugins/eg-sampler";
constexpr const char* kWorkerFeature = "http://lv2plug.in/ns/ext/worker#schedule";

inline tsl::LV2World& debianWorld()
{
    static tsl::LV2World world(kDebianLV2Path);
    return world;
}

// A fresh folder under the system's temporary folder, removed at the end.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaline-lv2-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace lv2test
