#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "logreader/log/ItemNames.h"

struct StartArguments;

// What "Fervelo.ini" keeps in its section [Settings], and where the file is.
struct FerveloSettings {
    QString IniPath;
    int PortIndex = 0;  // 0-based: COM1 is 0
    bool UseUsb = true;
    bool EventsEraseEnabled = false;
    bool HartOnlineEnabled = false;
    bool Dump = false;  // byte trace to DU.TXT
    bool RawReadEnabled = false;
    bool STMFWUpdateEnabled = false;
};

// The diagram's range and colour of each item, which the settings file keeps in its sections
// [DataItem0] to [DataItem169].
struct DiagramItemSettings {
    std::array<double, kItemCount> RangeLow{};
    std::array<double, kItemCount> RangeHigh{};
    std::array<double, kItemCount> SavedRangeLow{};  // the range as last saved: what the file holds
    std::array<double, kItemCount> SavedRangeHigh{};
    std::array<bool, kItemCount> RangeChanged{};
    std::array<std::uint32_t, kItemCount> ItemColor{};  // red + 256 green + 65536 blue; 0 automatic

    DiagramItemSettings();
};

// Where the settings file is, and the folder Fervelo works in (DU.TXT, RAW.DAT).
struct SettingsFolder {
    QString IniPath;
    QString WorkingFolder;
};

// The data folder when it holds "Fervelo.ini"; else the current folder when it does; else the
// data folder, which is created (a failure is not reported: the settings are then not kept).
SettingsFolder ChooseSettingsFolder(const QString& dataFolder, const QString& currentFolder);

// Reads the file at settings.IniPath (a missing file or key gives the defaults). A port argument
// beginning with "COM" and a connection argument of exactly "HART" or "USB" win over the file and
// are written to it at once. Gives why the settings cannot be kept there, naming the file or its
// folder: a file that is there but cannot be read (it is then never written over), or a folder
// that is none or cannot be written; nothing when they can.
std::optional<QString> LoadSettings(const StartArguments& args, FerveloSettings& settings,
                                    DiagramItemSettings& items);
// Writes the port, the connection and every item's name, saved range and colour into the file,
// keeping its other lines. False when the file could not be read or written; the callers, as the
// settings' users expect, carry on without a word.
bool SaveSettings(const FerveloSettings& settings, const DiagramItemSettings& items);

// The value forms, shared with the pages that show them.
// Port index of a port text: "COM<n>" with n from 1 to 256 gives n - 1, anything else COM1's 0.
int PortIndexOf(QStringView value);
// "%f %f" read with a point: both numbers, or nothing (the default range stays).
std::optional<std::pair<double, double>> ParseRange(QStringView value);
// "%d,%d,%d" as red, green and blue, each taken modulo 256; 0 (automatic) unless all three read.
std::uint32_t ParseColor(QStringView value);
// "%f %f" with a point, whatever the locale.
QString FormatRange(double low, double high);
// "%d,%d,%d", or empty for black (the automatic colour).
QString FormatColor(std::uint32_t color);
