#include "viewers/graph/GraphSettings.h"

#include "platform/BinaryIO.h"
#include "viewers/common/ViewerWindow.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>
#include <system_error>

std::uint8_t ScaleMode = 0;
std::uint8_t YUnitIndex = 2;
std::uint8_t YAngleUnitIndex = 0;
double DbDepth = 50.0;
std::uint8_t GrayBackground = 1;
std::uint8_t LineWidth = 2;
std::uint8_t ShowPoints = 0;
std::uint8_t ShowMarks = 0;
std::uint8_t MarksDrawEvery = 1;
std::uint8_t ShowGridX = 1;
std::uint8_t ShowGridY = 1;
std::uint8_t TwoPlots = 1;
std::uint8_t EqualScales = 0;

namespace {

constexpr char kTag[6] = {'R', 'E', 'Z', 'a', 'z', 'o'};
constexpr std::uint16_t kVersion = 85;

// The byte fields behind the depth, in file order.
std::uint8_t* const kTrailingBytes[] = {&GrayBackground, &LineWidth,      &ShowPoints,
                                        &ShowMarks,      &MarksDrawEvery, &ShowGridX,
                                        &ShowGridY,      &TwoPlots,       &EqualScales};

}  // namespace

void SetDefaultDisplaySettings()
{
    ScaleMode = 0;
    YUnitIndex = 2;
    YAngleUnitIndex = 0;
    DbDepth = 50.0;
    GrayBackground = 1;
    LineWidth = 2;
    ShowPoints = 0;
    ShowMarks = 0;
    MarksDrawEvery = 1;
    ShowGridX = 1;
    ShowGridY = 1;
    TwoPlots = 1;
    EqualScales = 0;
}

void ReadDisplaySettings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kGraphSettingsFileSize);
    const auto size = static_cast<std::size_t>(bytes.size());
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());

    // Each field is taken only when the file holds it whole.
    if (size > 8)
        ScaleMode = b[8];
    if (size > 9)
        YUnitIndex = b[9];
    if (size > 10)
        YAngleUnitIndex = b[10];
    if (size >= 19) {
        std::string raw(bytes.constData() + 11, 8);
        std::istringstream in(raw);
        platform::BinaryReader reader(in);
        // A depth that is no finite number keeps the value held; one the
        // views cannot be drawn for is brought to the nearest they can.
        const double depth = reader.F64();
        if (std::isfinite(depth))
            DbDepth = std::clamp(std::fabs(depth), kLeastDbDepth, kMostDbDepth);
    }
    for (std::size_t i = 0; i < std::size(kTrailingBytes); ++i)
        if (size > 19 + i)
            *kTrailingBytes[i] = b[19 + i];
}

bool WriteDisplaySettings(const QString& path)
{
    std::error_code error;
    bool written = false;
    try {
        written = platform::WriteFileAtomically(
            path.toStdString(),
            [](platform::BinaryWriter& out) {
                out.Bytes(kTag, sizeof kTag);
                out.U16(kVersion);
                out.U8(ScaleMode);
                out.U8(YUnitIndex);
                out.U8(YAngleUnitIndex);
                out.F64(DbDepth);
                for (std::uint8_t* field : kTrailingBytes)
                    out.U8(*field);
            },
            error);
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    }
    // Any other failure goes unreported; a refusal is said (and the
    // reserve taken again), as everywhere.
    if (platform::IsMemoryRefusal(error))
        SettingsRefused();
    return written;
}
