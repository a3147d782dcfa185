#pragma once
// The data side of a channel's export, and the one writer that turns it into
// files. Model code fills an ExportStructure (the MAT-file "Parameters",
// "Data" and any further sub-structures, in order) or the whole text of a
// text export; the writer, installed once by the data-files library, writes a
// Level 5 MAT-file or a UTF-8 text file, both atomically. The model itself
// links no file format.
//
// Main thread.

#include <cstdint>
#include <string>
#include <vector>

struct ZEVOExportField {
    // MAT-file classes: characters, double (9), single (7), unsigned 32-bit (6).
    enum class Kind { Characters, Double, Single, UInt32 };

    std::string name;
    Kind kind = Kind::Characters;
    std::string characters;
    // Numbers of a rows × (n / rows) array, column by column.
    std::vector<double> numbers;
    std::uint32_t rows = 1;

    static ZEVOExportField text(std::string name, std::string value)
    {
        return {std::move(name), Kind::Characters, std::move(value), {}};
    }
    static ZEVOExportField scalar(std::string name, double value, Kind kind = Kind::Double)
    {
        return {std::move(name), kind, {}, {value}};
    }
    static ZEVOExportField vector(std::string name, std::vector<double> values, Kind kind)
    {
        return {std::move(name), kind, {}, std::move(values)};
    }
    // values holds rows × columns numbers, column-major.
    static ZEVOExportField matrix(std::string name, std::vector<double> values, std::uint32_t rows, Kind kind)
    {
        return {std::move(name), kind, {}, std::move(values), rows};
    }
};

struct ZEVOExportSubStructure {
    std::string name;
    std::vector<ZEVOExportField> fields;
};

// The sub-structures of the file's one top-level structure, in this order:
// "Parameters", "Data" unless hasData is false, then the further ones.
struct ZEVOExportStructure {
    std::vector<ZEVOExportField> parameters;
    std::vector<ZEVOExportField> data;
    // Layouts of their own (the dual-channel analysis) keep their results in
    // named sub-structures and have no "Data".
    bool hasData = true;
    std::vector<ZEVOExportSubStructure> further;
};

// What every export starts from: the header line ("Created by …") and the
// project's name.
struct ZEVOExportContext {
    std::string headerLine;
    std::string projectName;

    // The application's name, version and build with the date and time now
    // (C locale), and the application delegate's project name (empty
    // without a delegate).
    static ZEVOExportContext current();
};

class ZEVOChannelExportWriter {
public:
    virtual ~ZEVOChannelExportWriter() = default;

    // The installed writer; nullptr until the data-files library installs
    // one, and then every export answers false.
    static ZEVOChannelExportWriter* shared();
    static void setShared(ZEVOChannelExportWriter* writer);

    // One MAT-file holding the structure named after the file (the name
    // sanitised as every channel export does), with headerLine as the
    // file's descriptive text. Answers whether the file was written; on
    // failure the user has been told.
    virtual bool writeMatFile(const std::string& path, const std::string& headerLine,
                              const ZEVOExportStructure& structure) = 0;
    // The text, written as it is.
    virtual bool writeTextFile(const std::string& path, const std::string& text) = 0;
};
