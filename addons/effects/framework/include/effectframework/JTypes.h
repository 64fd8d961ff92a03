#pragma once
// The value types of the effect-editor framework and the text convention that every operation writing into a
// caller's buffer follows.
//
// The framework's classes carry the prefix J and live in the global namespace, as the effect editors built on
// them expect. Coordinates, indexes and counts are signed 64-bit (`long` on the platforms the editor runs
// on); times are milliseconds of the host's clock (`unsigned long`). Nothing here reports an error:
// operations answer false, null or -1, or do nothing.

static_assert(sizeof(long) == 8, "the effect framework's indexes and coordinates are 64-bit longs");

// A pixel position; x grows to the right, y downwards.
struct JPoint
{
    long x = 0;
    long y = 0;

    bool operator==(const JPoint&) const = default;
};

// A rectangle whose right and bottom lie outside it: width = right - left, height = bottom - top. The
// all-zero rectangle is the empty one and, where an operation says so, stands for an unset one.
struct JRect
{
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;

    bool operator==(const JRect&) const = default;
    bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
};

// An opaque colour.
struct JColor
{
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;

    bool operator==(const JColor&) const = default;
};

inline constexpr JColor kKVP_TransparentColor{255, 0, 255};
inline constexpr JColor kKVP_MagentaColor{255, 0, 255};
inline constexpr JColor kKVP_WhiteColor{255, 255, 255};
inline constexpr JColor kKVP_BlackColor{0, 0, 0};
inline constexpr JRect kKVP_Rect0000{};
inline constexpr JPoint kKVP_Point00{};

// The text convention of the framework: an operation that writes text gets a buffer and a length len, copies
// at most len characters and writes the terminator at position len, so the buffer holds len + 1 bytes and
// callers pass one less than its size (255 for a 256-byte buffer). Nothing is written into a null buffer or
// for a len below 1.
//
// KVP_CopyText is that copy, written once: it takes the buffer's size (len + 1), copies at most size - 1
// characters of source (a null source counts as the empty text), fills the rest up to size - 1 with zeros and
// terminates at size - 1.
void KVP_CopyText(char* buffer, long size, const char* source);

// The size that a len of the text convention stands for (len + 1, without overflow).
constexpr long KVP_TextSize(long len)
{
    return len < 0 ? 0 : (len == static_cast<long>(~0ul >> 1) ? len : len + 1);
}
