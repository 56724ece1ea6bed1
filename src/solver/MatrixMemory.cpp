#include "solver/MatrixMemory.h"

#include "model/Complex.h"
#include "model/ModelContainers.h"
#include "solver/SolverSteps.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr std::uint64_t kUnlimited = std::numeric_limits<std::uint64_t>::max();
// A v1 limit at or above this is the kernel's "no limit" (a page-rounded
// LONG_MAX); v2 writes "max".
constexpr std::uint64_t kNoV1Limit = std::uint64_t{1} << 62;
// The size and alignment of a transparent huge page on x86-64.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// The text of a file; nothing when it cannot be opened or read (a folder
// of that name: the file buffer raises the read error), which the callers
// take as no limit, as they take a missing file.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path)
{
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad())
            return std::nullopt;
        return text;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::optional<std::uint64_t> Number(std::string_view text)
{
    text = Trimmed(text);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> NumberInFile(const std::filesystem::path& path)
{
    const std::optional<std::string> text = ReadSmallFile(path);
    if (!text)
        return std::nullopt;
    return Number(*text);
}

// The value of `key` in the text of a memory.stat file ("key value" lines).
std::optional<std::uint64_t> StatValue(std::string_view stat, std::string_view key)
{
    std::size_t at = 0;
    while (at < stat.size()) {
        auto end = stat.find('\n', at);
        if (end == std::string_view::npos)
            end = stat.size();
        const std::string_view line = stat.substr(at, end - at);
        at = end + 1;
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ' ')
            return Number(line.substr(key.size() + 1));
    }
    return std::nullopt;
}

// What one group allows beyond its use; UINT64_MAX when it sets no limit
// (or its files cannot be read). The group's inactive file pages are page
// cache the kernel reclaims before the limit is reached: they are room.
// Both figures count the groups below too (v1's total_ figure).
std::uint64_t GroupRoom(const std::filesystem::path& group, bool v2)
{
    const std::optional<std::string> limitText =
        ReadSmallFile(group / (v2 ? "memory.max" : "memory.limit_in_bytes"));
    if (!limitText)
        return kUnlimited;
    const std::optional<std::uint64_t> limit = Number(*limitText);
    if (!limit || (!v2 && *limit >= kNoV1Limit))
        return kUnlimited;  // "max", or v1's own figure for no limit
    std::optional<std::uint64_t> used =
        NumberInFile(group / (v2 ? "memory.current" : "memory.usage_in_bytes"));
    if (!used)
        return kUnlimited;
    if (const std::optional<std::string> stat = ReadSmallFile(group / "memory.stat"))
        if (const std::optional<std::uint64_t> cache =
                StatValue(*stat, v2 ? "inactive_file" : "total_inactive_file"))
            *used -= std::min(*used, *cache);
    return *limit > *used ? *limit - *used : 0;
}

// The tightest room of a group and every group above it up to `mount`.
std::uint64_t HierarchyRoom(const std::filesystem::path& mount, std::string_view groupPath, bool v2)
{
    std::uint64_t room = kUnlimited;
    std::filesystem::path group = std::filesystem::path(std::string(groupPath)).relative_path();
    for (;;) {
        room = std::min(room, GroupRoom(mount / group, v2));
        if (group.empty())
            return room;
        group = group.parent_path();
    }
}

std::mutex gFigureMutex;
std::function<std::uint64_t()> gFigure;

// The kept block: its address, the bytes asked for and the bytes mapped.
// The mutex guards these fields; the memory itself belongs to the run that
// holds SolverLock.
std::mutex gBlockMutex;
void* gBlock = nullptr;
std::size_t gBlockBytes = 0;
std::size_t gMappedBytes = 0;
// A give-back asked for while a run held the block.
bool gGiveBackPending = false;
bool gHugePages = true;

// Unmaps the kept block; gBlockMutex is held.
void ReleaseLocked()
{
    if (gBlock != nullptr)
        munmap(gBlock, gMappedBytes);
    gBlock = nullptr;
    gBlockBytes = 0;
    gMappedBytes = 0;
    gGiveBackPending = false;
}

// Maps `length` bytes (a multiple of the page size) of fresh anonymous
// memory; with `huge`, on a huge-page boundary (the mapping is made one huge
// page longer and its ends cut off) and marked for huge pages. Null when the
// system refuses; a refused mark leaves small pages.
void* MapBlock(std::size_t length, bool huge)
{
    constexpr int kProtection = PROT_READ | PROT_WRITE;
    constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS;
    if (!huge) {
        void* block = mmap(nullptr, length, kProtection, kFlags, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    void* raw = mmap(nullptr, length + kHugePage, kProtection, kFlags, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
    const std::size_t head = aligned - start;
    const std::size_t tail = kHugePage - head;
    if (head > 0)
        munmap(raw, head);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE);  // refused: small pages
    return block;
}

}  // namespace

std::uint64_t MemAvailableBytes(std::string_view meminfo)
{
    std::size_t at = 0;
    while (at < meminfo.size()) {
        auto end = meminfo.find('\n', at);
        if (end == std::string_view::npos)
            end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        constexpr std::string_view key = "MemAvailable:";
        if (line.substr(0, key.size()) != key)
            continue;
        line = Trimmed(line.substr(key.size()));
        const auto space = line.find(' ');
        const std::optional<std::uint64_t> kib = Number(line.substr(0, space));
        if (!kib)
            return kUnlimited;
        return *kib > kUnlimited / 1024 ? kUnlimited : *kib * 1024;
    }
    return kUnlimited;
}

std::uint64_t CgroupRoomBytes(std::string_view cgroups, const std::filesystem::path& root)
{
    std::uint64_t room = kUnlimited;
    std::size_t at = 0;
    while (at < cgroups.size()) {
        auto end = cgroups.find('\n', at);
        if (end == std::string_view::npos)
            end = cgroups.size();
        const std::string_view line = cgroups.substr(at, end - at);
        at = end + 1;
        // hierarchy-id:controllers:path
        const auto first = line.find(':');
        const auto second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos)
            continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (line.substr(0, first) == "0" && controllers.empty()) {
            room = std::min(room, HierarchyRoom(root, path, true));
            // A hybrid system mounts the v2 tree under "unified".
            if (std::filesystem::exists(root / "unified"))
                room = std::min(room, HierarchyRoom(root / "unified", path, true));
            continue;
        }
        std::size_t c = 0;
        while (c <= controllers.size()) {
            auto comma = controllers.find(',', c);
            if (comma == std::string_view::npos)
                comma = controllers.size();
            if (controllers.substr(c, comma - c) == "memory") {
                room = std::min(room, HierarchyRoom(root / "memory", path, false));
                break;
            }
            c = comma + 1;
        }
    }
    return room;
}

std::uint64_t AvailableMemoryBytes()
{
    {
        std::lock_guard<std::mutex> lock(gFigureMutex);
        if (gFigure)
            return gFigure();
    }
    std::uint64_t room = kUnlimited;
    if (const std::optional<std::string> meminfo = ReadSmallFile("/proc/meminfo"))
        room = MemAvailableBytes(*meminfo);
    if (const std::optional<std::string> cgroups = ReadSmallFile("/proc/self/cgroup"))
        room = std::min(room, CgroupRoomBytes(*cgroups, "/sys/fs/cgroup"));
    return room;
}

ScopedAvailableMemory::ScopedAvailableMemory(std::function<std::uint64_t()> figure)
{
    std::lock_guard<std::mutex> lock(gFigureMutex);
    saved_ = std::exchange(gFigure, std::move(figure));
}

ScopedAvailableMemory::~ScopedAvailableMemory()
{
    std::lock_guard<std::mutex> lock(gFigureMutex);
    gFigure = std::move(saved_);
}

void* MatrixBlock::TakeBytes(std::size_t bytes)
{
    std::lock_guard<std::mutex> lock(gBlockMutex);
    if (gGiveBackPending)
        ReleaseLocked();
    if (gBlock != nullptr && gBlockBytes == bytes)
        return gBlock;
    ReleaseLocked();
    if (bytes == 0)
        return nullptr;
    const auto page = static_cast<std::size_t>(std::max(1L, sysconf(_SC_PAGESIZE)));
    if (bytes > AvailableMemoryBytes() ||
        bytes > std::numeric_limits<std::size_t>::max() - 2 * kHugePage)
        throw StepFailure(FailureText::NoMemory);
    const std::size_t length = (bytes + page - 1) / page * page;
    void* block = MapBlock(length, gHugePages && length >= kHugePage);
    if (block == nullptr)
        throw StepFailure(FailureText::NoMemory);
    gBlock = block;
    gBlockBytes = bytes;
    gMappedBytes = length;
    return block;
}

void MatrixBlock::Release()
{
    std::lock_guard<std::mutex> lock(gBlockMutex);
    ReleaseLocked();
}

void MatrixBlock::GiveBack()
{
    std::lock_guard<std::mutex> lock(gBlockMutex);
    if (gBlock == nullptr)
        return;
    std::unique_lock<std::mutex> run(SolverLock, std::try_to_lock);
    if (run.owns_lock())
        ReleaseLocked();
    else
        gGiveBackPending = true;
}

void MatrixBlock::FitModel(std::size_t unknowns, std::uint16_t sizeThreshold)
{
    {
        std::lock_guard<std::mutex> lock(gBlockMutex);
        const std::size_t element = unknowns > sizeThreshold ? sizeof(complexf) : sizeof(complexd);
        if (gBlock == nullptr || gBlockBytes == unknowns * unknowns * element)
            return;
    }
    GiveBack();
}

void MatrixBlock::RunEnded()
{
    std::lock_guard<std::mutex> lock(gBlockMutex);
    if (gGiveBackPending)
        ReleaseLocked();
}

std::size_t MatrixBlock::KeptBytes()
{
    std::lock_guard<std::mutex> lock(gBlockMutex);
    return gBlockBytes;
}

void MatrixBlock::SetHugePages(bool on)
{
    std::lock_guard<std::mutex> lock(gBlockMutex);
    gHugePages = on;
}
