#pragma once
// The application driving the dual FFT analyzer by tessaline-script on the
// loopback device, whose simulated system is a band-pass FIR after a delay
// (the FIR of transfer_reference.py) or a plain wire after it: setters that
// must succeed, runs that end by themselves under linear averaging, and MAT
// exports to read with scipy.

#include "ScriptedApplication.h"

#include "LoopbackSettings.h"
#include "TransferReference.h"

#include <gtest/gtest.h>

#include <QThread>

#include <filesystem>
#include <string>

class DualFFTScriptedApplication : public ScriptedApplication {
protected:
    static constexpr int kDelay = 37;

    // The application reads the loopback's system from its settings file.
    void SetUp() override
    {
        if (!std::filesystem::exists(DUALFFT_PLUGIN_PATH))
            GTEST_SKIP() << "the Dual FFT Analyzer plug-in is not built";
        tsl::Dictionary settings;
        if (!wire_) {
            tsl::Array fir = response_.empty() ? tsl::test::loopbackFIR() : response_;
            ASSERT_GT(fir.size(), 10u);
            settings[tsl::kLoopbackImpulseResponseKey] = tsl::Value(std::move(fir));
        }
        settings[tsl::kLoopbackDelayKey] = tsl::Value(kDelay);
        if (noiseRMS_ > 0.0)
            settings[tsl::kLoopbackNoiseRMSKey] = tsl::Value(noiseRMS_);
        ASSERT_NO_FATAL_FAILURE(writeSettingsFile(settings));
        ScriptedApplication::SetUp();
    }

    // White noise of this RMS (full scale) on every input; none when 0.
    double noiseRMS_ = 0.0;
    // A plain wire after the delay instead of the FIR.
    bool wire_ = false;
    // The loopback's response in place of the FIR, when not empty.
    tsl::Array response_;

    static void set(const char* key, const QString& value)
    {
        const ScriptAnswer a = script({"set", "dualFFTAnalyzers[1]", key, value});
        ASSERT_EQ(a.status, 0) << key << ": " << a.out;
        ASSERT_EQ(a.error, 0) << key << ": " << a.out;
    }
    static std::string get(const char* key) { return script({"get", "dualFFTAnalyzers[1]", key}).out; }
    static std::string refusal(const char* key, const QString& value)
    {
        return script({"set", "dualFFTAnalyzers[1]", key, value}).out;
    }

    // Starts the tool and waits until its linear averages are in and it
    // has stopped itself.
    static void measureUntilStopped()
    {
        ASSERT_EQ(script({"start", "dualFFTAnalyzers[1]"}).out, "true\n");
        bool stopped = false;
        for (int i = 0; i < 600 && !stopped; ++i) {
            QThread::msleep(100);
            stopped = get("running") == "false\n";
        }
        ASSERT_TRUE(stopped);
    }

    // Exports `element` under `name` in the working folder and answers the
    // MAT file written ("" on failure): a data channel as "name.mat", the
    // tool into a folder "name" that must hold exactly one.
    std::string exportMat(const QString& element, const std::string& name) const
    {
        const std::string folder = workingFolder() + "/" + name;
        const ScriptAnswer exported = script({"export", element, "ToDirectory", QString::fromStdString(folder)});
        EXPECT_EQ(exported.error, 0) << exported.out;
        if (std::filesystem::exists(folder + ".mat"))
            return folder + ".mat";
        std::string mat;
        if (std::filesystem::is_directory(folder))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
                if (entry.path().extension() == ".mat") {
                    EXPECT_TRUE(mat.empty()) << "more than one MAT file in " << folder;
                    mat = entry.path().string();
                }
        EXPECT_FALSE(mat.empty()) << "no MAT file in " << folder;
        return mat;
    }
};
