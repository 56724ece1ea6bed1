// A 64-bit hash of a stream of bytes, fed in pieces of any size: the check
// of a stored-factor record (every byte of the record before its check) and
// the fingerprint of what its factors were made from.
//
// Four lanes take eight-byte words in turn; each step (the lane plus the word
// times an odd constant, rotated, times another odd constant) is one-to-one
// in the lane for a fixed word and in the word for a fixed lane, and the
// lanes are merged by rotations and additions. A change of any one word
// (any number of bits within eight bytes) therefore always changes the
// hash; wider damage goes unseen with a chance of about 2^-64. Not a
// cryptographic hash: it guards against damage and mix-ups, not forgery.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

class RecordHash {
public:
    void Add(const void* data, std::size_t size)
    {
        // Nothing to add: `data` may then be null (an empty vector's data()),
        // which memcpy may not be given even for no bytes.
        if (size == 0)
            return;
        const auto* bytes = static_cast<const unsigned char*>(data);
        length_ += size;
        if (pending_ != 0) {
            const std::size_t take = std::min(size, sizeof pendingBytes_ - pending_);
            std::memcpy(pendingBytes_ + pending_, bytes, take);
            pending_ += take;
            bytes += take;
            size -= take;
            if (pending_ < sizeof pendingBytes_)
                return;
            Words(pendingBytes_, sizeof pendingBytes_);
            pending_ = 0;
        }
        const std::size_t whole = size - size % sizeof pendingBytes_;
        Words(bytes, whole);
        std::memcpy(pendingBytes_, bytes + whole, size - whole);
        pending_ = size - whole;
    }

    template <class T>
    void AddValue(const T& value)
    {
        Add(&value, sizeof value);
    }

    // The hash of every byte added so far (more may be added afterwards).
    std::uint64_t Value() const
    {
        std::uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) +
                          std::rotl(lanes_[2], 12) + std::rotl(lanes_[3], 18);
        h += length_ * kPrime5;
        // The bytes short of a whole block of four words, one word at a time
        // (zero-padded; the length above tells the padding from data).
        for (std::size_t at = 0; at < pending_; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, pendingBytes_ + at, std::min<std::size_t>(8, pending_ - at));
            h ^= Round(0, word);
            h = std::rotl(h, 27) * kPrime1 + kPrime4;
        }
        h ^= h >> 33;
        h *= kPrime2;
        h ^= h >> 29;
        h *= kPrime3;
        h ^= h >> 32;
        return h;
    }

private:
    static constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
    static constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
    static constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
    static constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
    static constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

    static std::uint64_t Round(std::uint64_t lane, std::uint64_t word)
    {
        return std::rotl(lane + word * kPrime2, 31) * kPrime1;
    }

    // Whole blocks of four words (`size` a multiple of 32).
    void Words(const unsigned char* bytes, std::size_t size)
    {
        std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
        for (std::size_t at = 0; at < size; at += 32) {
            std::uint64_t w[4];
            std::memcpy(w, bytes + at, sizeof w);
            a = Round(a, w[0]);
            b = Round(b, w[1]);
            c = Round(c, w[2]);
            d = Round(d, w[3]);
        }
        lanes_ = {a, b, c, d};
    }

    std::array<std::uint64_t, 4> lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
    unsigned char pendingBytes_[32]{};
    std::size_t pending_ = 0;
    std::uint64_t length_ = 0;
};
