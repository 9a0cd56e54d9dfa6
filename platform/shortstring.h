// ShortString: a byte string with a length byte and a fixed capacity of at most
// 255 bytes, the string type of the programs. Assigning or joining beyond the
// capacity keeps the first bytes and silently drops the rest. Positions are
// 1-based, as the programs number them. No heap is ever used.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

template <int Capacity>
struct ShortString {
    static_assert(Capacity >= 1 && Capacity <= 255, "a ShortString holds 1 to 255 bytes");

    uint8_t Length = 0;
    uint8_t Bytes[Capacity] = {};

    constexpr ShortString() = default;

    // From a C string: the bytes up to the terminating NUL, cut to the capacity.
    ShortString(const char* text) {
        Assign(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }

    // From another capacity: cut to this one.
    template <int Other>
    ShortString(const ShortString<Other>& other) {
        Assign(other.Bytes, other.Length);
    }

    static ShortString FromBytes(const void* data, size_t count) {
        ShortString s;
        s.Assign(static_cast<const uint8_t*>(data), count);
        return s;
    }

    static constexpr int MaxLength() { return Capacity; }
    bool Empty() const { return Length == 0; }
    bool Full() const { return Length == Capacity; }

    // The byte at 1-based position i; 0 outside 1..Length.
    uint8_t At(int i) const { return i >= 1 && i <= Length ? Bytes[i - 1] : 0; }
    void Set(int i, uint8_t b) {
        if (i >= 1 && i <= Length) Bytes[i - 1] = b;
    }

    void Clear() { Length = 0; }

    void Assign(const uint8_t* data, size_t count) {
        if (count > static_cast<size_t>(Capacity)) count = Capacity;
        if (count) std::memmove(Bytes, data, count);
        Length = static_cast<uint8_t>(count);
    }

    // Appends one byte; a full string drops it.
    void Append(uint8_t b) {
        if (Length < Capacity) Bytes[Length++] = b;
    }
    void Append(const uint8_t* data, size_t count) {
        size_t room = Capacity - Length;
        if (count > room) count = room;
        if (count) std::memcpy(Bytes + Length, data, count);
        Length = static_cast<uint8_t>(Length + count);
    }
    void Append(const char* text) {
        Append(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }
    template <int Other>
    void Append(const ShortString<Other>& other) {
        Append(other.Bytes, other.Length);
    }

    // Removes count bytes from 1-based position pos (as far as they exist).
    void Delete(int pos, int count) {
        if (pos < 1 || pos > Length || count <= 0) return;
        int last = pos - 1 + count;
        if (last > Length) last = Length;
        std::memmove(Bytes + pos - 1, Bytes + last, Length - last);
        Length = static_cast<uint8_t>(Length - (last - (pos - 1)));
    }

    // Cuts the string to at most n bytes.
    void Truncate(int n) {
        if (n < 0) n = 0;
        if (n < Length) Length = static_cast<uint8_t>(n);
    }

    std::string_view View() const { return {reinterpret_cast<const char*>(Bytes), Length}; }

    template <int Other>
    bool operator==(const ShortString<Other>& other) const {
        return View() == other.View();
    }
    bool operator==(const char* text) const { return View() == std::string_view(text); }
};

using String255 = ShortString<255>;

// The first position from `from` on (up to length) whose byte is below the
// space, eight bytes at a time: the control codes that text scanners stop at
// are all there.
inline int SkipPrintable(const uint8_t* bytes, int from, int length) {
    constexpr uint64_t Spaces = 0x2020202020202020u, TopBits = 0x8080808080808080u;
    int i = from;
    for (; i + 8 <= length; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, bytes + i, sizeof eight);
        if ((eight - Spaces) & ~eight & TopBits) break;  // a byte below 0x20 among them
    }
    while (i < length && bytes[i] >= 0x20) i++;
    return i;
}
