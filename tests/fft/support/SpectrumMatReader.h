#pragma once
// Reads the peak of an exported spectrum back with scipy, so the MAT file is
// checked by a reader other than our own.

#include <QProcess>
#include <QStringList>

#include <optional>
#include <string>

namespace ffttest {

struct MatPeak {
    int line = -1;
    double frequency = 0.0;
    double magnitude = 0.0;
    std::string units;
    std::string error;
};

inline MatPeak readSpectrumPeak(const std::string& matPath)
{
    MatPeak peak;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(TESSALINE_FFT_MAT_READER), QString::fromStdString(matPath)});
    if (!python.waitForFinished(30000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        peak.error = python.readAllStandardError().toStdString();
        if (peak.error.empty())
            peak.error = "python3 did not finish";
        return peak;
    }
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    if (lines.size() < 4) {
        peak.error = "short reader output";
        return peak;
    }
    peak.line = lines[0].toInt();
    peak.frequency = lines[1].toDouble();
    peak.magnitude = lines[2].toDouble();
    peak.units = lines[3].toStdString();
    return peak;
}

} // namespace ffttest
