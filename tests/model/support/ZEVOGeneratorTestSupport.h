#pragma once
// Helpers of the generator tests: scipy references, independent spectra,
// zero-crossing frequencies, archive round trips and a change recorder.

#include "KeyedArchiver.h"
#include "KeyedUnarchiver.h"
#include "ShellCommand.h"
#include "ZEVOGenerator.h"
#include "ZEVOKissFFT.h"

#include <plist/plist.h>

#include <cmath>
#include <complex>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gentest {

constexpr double pi = 3.14159265358979323846;

// Runs generator_reference.py (in tests/model/generators) with Debian's interpreter;
// each output line is a key and numbers. Empty on failure.
inline std::vector<std::pair<std::string, std::vector<double>>> reference(const std::string& arguments)
{
    std::vector<std::pair<std::string, std::vector<double>>> records;
    const tsl::test::CommandResult run =
        tsl::test::runReferenceScript("tests/model/generators/generator_reference.py", arguments);
    if (run.exitCode != 0)
        return records;
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::pair<std::string, std::vector<double>> record;
        fields >> record.first;
        double v;
        while (fields >> v)
            record.second.push_back(v);
        records.push_back(std::move(record));
    }
    return records;
}

// A plain DFT, X[k] = sum x[n] e^(-j 2 pi k n / N), for bins 0 … last.
inline std::vector<std::complex<double>> dft(const std::vector<double>& x, int last)
{
    const std::size_t N = x.size();
    std::vector<std::complex<double>> twiddle(N);
    for (std::size_t i = 0; i < N; ++i)
        twiddle[i] = std::polar(1.0, -2.0 * pi * double(i) / double(N));
    std::vector<std::complex<double>> X(last + 1);
    for (int k = 0; k <= last; ++k) {
        std::complex<double> sum = 0;
        std::size_t index = 0;
        for (std::size_t n = 0; n < N; ++n) {
            sum += x[n] * twiddle[index];
            index += k;
            if (index >= N)
                index -= N;
        }
        X[k] = sum;
    }
    return X;
}

// Averaged periodogram (Welch, Hann window, half overlap): one-sided power
// per bin, scaled so that white noise of variance s2 reads 2 s2 / fs per Hz.
inline std::vector<double> welch(const std::vector<double>& x, int segment, double fs)
{
    ZEVOKissFFT fft;
    fft.ZEVOKissFFTSetup(segment, false, true);
    std::vector<double> window(segment), frame(segment), psd(segment / 2 + 1, 0.0);
    double windowPower = 0;
    for (int i = 0; i < segment; ++i) {
        window[i] = 0.5 - 0.5 * std::cos(2 * pi * i / segment);
        windowPower += window[i] * window[i];
    }
    std::vector<std::complex<double>> bins(segment / 2 + 1);
    int count = 0;
    for (std::size_t start = 0; start + segment <= x.size(); start += segment / 2, ++count) {
        for (int i = 0; i < segment; ++i)
            frame[i] = x[start + i] * window[i];
        fft.ZEVOKissFFTreal(frame.data(), bins.data());
        for (int k = 0; k <= segment / 2; ++k)
            psd[k] += std::norm(bins[k]);
    }
    for (int k = 0; k <= segment / 2; ++k)
        psd[k] *= ((k == 0 || k == segment / 2) ? 1.0 : 2.0) / (fs * windowPower * count);
    return psd;
}

// Times (in samples, linearly interpolated) where x crosses zero upwards.
inline std::vector<double> upwardZeroCrossings(const std::vector<double>& x)
{
    std::vector<double> crossings;
    for (std::size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0 && x[n] >= 0)
            crossings.push_back(double(n - 1) + x[n - 1] / (x[n - 1] - x[n]));
    return crossings;
}

// The generator written to an archive and read back as a new object.
template <class T> std::unique_ptr<T> roundTrip(const T& generator)
{
    tsl::KeyedArchiver archiver;
    archiver.encodeObject("generator", &generator);
    tsl::KeyedUnarchiver unarchiver(archiver.encodedData());
    return unarchiver.decodeOwnedObject<T>("generator");
}

// The plain values of the archived object that holds `key`, read back with
// libplist: key → (type, value) for booleans, integers and reals.
struct ArchivedValue {
    plist_type type = PLIST_NONE;
    double value = 0;
};
inline std::vector<std::pair<std::string, ArchivedValue>> archivedRecord(const tsl::Data& bytes, const std::string& key)
{
    std::vector<std::pair<std::string, ArchivedValue>> out;
    plist_t root = nullptr;
    plist_from_bin(reinterpret_cast<const char*>(bytes.data()), uint32_t(bytes.size()), &root);
    if (!root)
        return out;
    plist_t objects = plist_dict_get_item(root, "$objects");
    for (uint32_t i = 0; objects && i < plist_array_get_size(objects); ++i) {
        plist_t record = plist_array_get_item(objects, i);
        if (plist_get_node_type(record) != PLIST_DICT || !plist_dict_get_item(record, key.c_str()))
            continue;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(record, &it);
        for (;;) {
            char* name = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(record, it, &name, &item);
            if (!name)
                break;
            ArchivedValue v;
            v.type = plist_get_node_type(item);
            if (v.type == PLIST_BOOLEAN) {
                uint8_t b = 0;
                plist_get_bool_val(item, &b);
                v.value = b;
            } else if (v.type == PLIST_UINT) {
                uint64_t u = 0;
                plist_get_uint_val(item, &u);
                v.value = double(int64_t(u));
            } else if (v.type == PLIST_REAL) {
                plist_get_real_val(item, &v.value);
            }
            out.emplace_back(name, v);
            free(name);
        }
        free(it);
        break;
    }
    plist_free(root);
    return out;
}

// Every change report a generator sends, in order.
struct ChangeRecorder {
    explicit ChangeRecorder(ZEVOGenerator& generator) : generator_(generator)
    {
        generator.addPropertyObserver(this, [this](const std::string& property, ZEVOGenerator::Change change) {
            reports.emplace_back(property, change);
        });
    }
    ~ChangeRecorder() { generator_.removePropertyObserver(this); }
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    // The properties reported with both halves of the report, in order.
    std::vector<std::string> properties() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i + 1 < reports.size(); i += 2)
            if (reports[i].first == reports[i + 1].first && reports[i].second == ZEVOGenerator::Change::Will
                && reports[i + 1].second == ZEVOGenerator::Change::Did)
                names.push_back(reports[i].first);
        return names;
    }

    std::vector<std::pair<std::string, ZEVOGenerator::Change>> reports;

private:
    ZEVOGenerator& generator_;
};

} // namespace gentest
