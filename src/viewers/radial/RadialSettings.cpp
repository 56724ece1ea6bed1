#include "viewers/radial/RadialSettings.h"

#include "platform/BinaryIO.h"
#include "viewers/common/ViewerWindow.h"
#include "viewers/radial/RadialState.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <system_error>

namespace {

constexpr char kTag[9] = {'D', 'u', 'z', 'a', 'd', 'U', 'd', 'e', 'd'};
constexpr std::uint16_t kVersion = 85;

}  // namespace

QString RadialSettingsPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("vl_radial.cfg"));
}

void ReadRadialSettings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kRadialSettingsFileSize);
    std::istringstream in(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    platform::BinaryReader reader(in);
    // Fields in file order; the reading stops at the first one the file
    // does not hold whole.
    try {
        reader.Skip(sizeof kTag + 2);
        // A depth that is no finite number keeps the start value; one the
        // chart cannot be drawn for is brought to the nearest it can.
        const double depth = reader.F64();
        if (std::isfinite(depth))
            DBDepth = std::clamp(std::fabs(depth), kLeastDBDepth, kMostDBDepth);
        LineWidth = reader.U8();
        BoldFonts = reader.U16();
        BackgroundColor = static_cast<platform::Color>(reader.I32());
        SliceRotation1 = reader.F64();
        SliceRotation2 = reader.F64();
        LogScale = reader.U8();
        ShowPoints = reader.U8();
        PlotView = reader.I32();
    } catch (const platform::BinaryReadError&) {}
}

bool WriteRadialSettings(const QString& path)
{
    std::error_code error;
    bool written = false;
    try {
        written = platform::WriteFileAtomically(
            platform::NativePath(path),
            [](platform::BinaryWriter& out) {
                out.Bytes(kTag, sizeof kTag);
                out.U16(kVersion);
                out.F64(DBDepth);
                out.U8(LineWidth);
                out.U16(BoldFonts);
                out.I32(static_cast<std::int32_t>(BackgroundColor));
                out.F64(SliceRotation1);
                out.F64(SliceRotation2);
                out.U8(LogScale);
                out.U8(ShowPoints);
                out.I32(PlotView);
            },
            error);
    } catch (const std::bad_alloc&) {
        error = std::make_error_code(std::errc::not_enough_memory);
    } catch (const std::exception&) {
        return false;
    }
    // Any other failure goes unreported; a refusal is said (and the
    // reserve taken again), as everywhere.
    if (platform::IsMemoryRefusal(error))
        SettingsRefused();
    return written;
}
