// A running FFT analyzer's display grabbed through tessaline-script, each
// file read by a reader we did not write: pdfinfo for PDF, Ghostscript for
// EPS, Pillow for TIFF; and a folder that cannot take the file.
#include "ScriptedApplication.h"
#include "ShellCommand.h"

#include <gtest/gtest.h>

#include <QThread>

#include <cstdlib>
#include <filesystem>

using tsl::test::runCommand;
using tsl::test::shellQuote;

namespace {

using DisplayGrab = ScriptedApplication;

} // namespace

TEST_F(DisplayGrab, ARunningAnalyzersDisplayBecomesPdfEpsAndTiffFiles)
{
    if (!fftPlugInBuilt())
        GTEST_SKIP() << "the FFT Analyzer plug-in is not built";
    ASSERT_EQ(script({"make", "FFTAnalyzers"}).status, 0);
    ASSERT_EQ(script({"route", "FFTAnalyzers[1]", "FromChannel", "devices[1].inputChannels[1]"}).out, "true\n");
    ASSERT_EQ(script({"set", "devices[1]", "running", "true"}).status, 0);
    ASSERT_EQ(script({"start", "FFTAnalyzers[1]"}).out, "true\n");
    QThread::msleep(500);

    const std::string folder = path("g");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(script({"grab", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(folder + "/d.tiff")}).out,
              "true\n");
    EXPECT_EQ(script({"grab", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(folder + "/d.ps")}).out,
              "true\n");
    EXPECT_EQ(script({"grab", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(folder + "/e.pdf"), "Format",
                      "'FEps'"})
                  .out,
              "true\n");
    EXPECT_EQ(fileNames(folder), (std::set<std::string> {"d.tif", "d.pdf", "e.eps"}));
    // For a person to look at, when asked to.
    if (const char* keep = std::getenv("TESSALINE_TEST_IMAGES"))
        for (const char* name : {"d.tif", "d.pdf", "e.eps"})
            std::filesystem::copy_file(folder + "/" + name, std::string(keep) + "/analyzer-" + name,
                                       std::filesystem::copy_options::overwrite_existing);

    const auto info = runCommand("pdfinfo " + shellQuote(folder + "/d.pdf"));
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
    const auto tiff = runCommand("/usr/bin/python3 -c "
                                 + shellQuote("import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                                              "im.load(); print(im.format, im.size[0] > 100, im.size[1] > 100)")
                                 + " " + shellQuote(folder + "/d.tif"));
    EXPECT_EQ(tiff.output, "TIFF True True\n");
    const auto eps =
        runCommand("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile="
                   + shellQuote(folder + "/e.png") + " " + shellQuote(folder + "/e.eps") + " && echo drawn");
    EXPECT_EQ(eps.output, "drawn\n");

    // A folder that is not there: false, no file, and the application
    // answers at once and serves on.
    const ScriptAnswer missing =
        script({"grab", "FFTAnalyzers[1]", "ToDirectory", QString::fromStdString(path("nowhere/d.pdf"))});
    EXPECT_EQ(missing.out, "false\n");
    EXPECT_FALSE(std::filesystem::exists(path("nowhere")));
    EXPECT_TRUE(applicationIsServing());
}
