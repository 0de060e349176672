// Picture files for the background tests: BMPs written here with a known pattern, the JPEGs that
// the build makes with ImageMagick (next to the test executable, in background\), and variants
// of both cut short, inflated or garbled.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t red, green, blue;
};

using PictureColour = std::function<Rgb(std::int32_t column, std::int32_t row)>;

// A colour whose 8-bit channels repeat their top bits, so that it converts to the same RGB565
// word whether a platform truncates or rounds.
inline Rgb ExpandRgb565(std::uint16_t word) {
    const auto red = static_cast<std::uint8_t>(word >> 11);
    const auto green = static_cast<std::uint8_t>((word >> 5) & 0x3F);
    const auto blue = static_cast<std::uint8_t>(word & 0x1F);
    return {static_cast<std::uint8_t>(red << 3 | red >> 2),
            static_cast<std::uint8_t>(green << 2 | green >> 4),
            static_cast<std::uint8_t>(blue << 3 | blue >> 2)};
}

// Nearest RGB565 word of a colour, by truncation.
inline std::uint16_t Rgb565(Rgb colour) {
    return static_cast<std::uint16_t>((colour.red >> 3) << 11 | (colour.green >> 2) << 5 |
                                      colour.blue >> 3);
}

// A pattern that differs in every pixel of a small picture and in each channel.
inline std::uint16_t PatternWord(std::int32_t column, std::int32_t row) {
    return static_cast<std::uint16_t>(((column * 3 + row) % 32) << 11 |
                                      ((column + row * 5) % 64) << 5 | ((column * row) % 32));
}

inline void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// A bottom-up 24-bit BMP. The header claims width x height; pixelRows rows of pixel data follow
// (fewer for a file cut short).
// The file header and info header of a bottom-up BMP at 96 dots per inch, followed by room for
// paletteEntries colours (filled by the caller).
inline std::string BmpHeader(std::int32_t width, std::int32_t height, std::uint32_t bitCount,
                             std::uint32_t paletteEntries, std::uint32_t imageBytes) {
    const std::uint32_t offset = 54 + 4 * paletteEntries;
    std::string bytes(offset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian(bytes, 2, offset + imageBytes, 4);
    PutLittleEndian(bytes, 10, offset, 4);
    PutLittleEndian(bytes, 14, 40, 4);
    PutLittleEndian(bytes, 18, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(bytes, 22, static_cast<std::uint32_t>(height), 4);
    PutLittleEndian(bytes, 26, 1, 2);
    PutLittleEndian(bytes, 28, bitCount, 2);
    PutLittleEndian(bytes, 34, imageBytes, 4);
    PutLittleEndian(bytes, 38, 3780, 4);
    PutLittleEndian(bytes, 42, 3780, 4);
    PutLittleEndian(bytes, 46, paletteEntries, 4);
    return bytes;
}

inline std::string BmpBytes(std::int32_t width, std::int32_t height, const PictureColour& colour,
                            std::int32_t pixelRows) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::string bytes = BmpHeader(width, height, 24, 0, imageBytes);
    for (std::int32_t stored = 0; stored < pixelRows; ++stored) {
        const std::int32_t row = height - 1 - stored;
        std::string line(rowBytes, '\0');
        for (std::int32_t column = 0; column < width; ++column) {
            const Rgb pixel = colour(column, row);
            line[static_cast<std::size_t>(column) * 3] = static_cast<char>(pixel.blue);
            line[static_cast<std::size_t>(column) * 3 + 1] = static_cast<char>(pixel.green);
            line[static_cast<std::size_t>(column) * 3 + 2] = static_cast<char>(pixel.red);
        }
        bytes += line;
    }
    return bytes;
}

inline std::string BmpBytes(std::int32_t width, std::int32_t height, const PictureColour& colour) {
    return BmpBytes(width, height, colour, height);
}

// A 1-bit BMP, red on its left half and blue on its right: large pictures in a small file.
inline std::string TwoColourBmpBytes(std::int32_t width, std::int32_t height) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) + 31) / 32 * 4;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::string bytes = BmpHeader(width, height, 1, 2, imageBytes);
    PutLittleEndian(bytes, 54, 0x00FF0000, 4);  // index 0: red
    PutLittleEndian(bytes, 58, 0x000000FF, 4);  // index 1: blue
    std::string row(rowBytes, '\0');
    for (std::int32_t column = width / 2; column < width; ++column) {
        row[static_cast<std::size_t>(column) / 8] |= static_cast<char>(0x80 >> (column % 8));
    }
    bytes.reserve(bytes.size() + imageBytes);
    for (std::int32_t line = 0; line < height; ++line) {
        bytes += row;
    }
    return bytes;
}

inline void PutBigEndian(std::string& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes += static_cast<char>(value >> shift);
    }
}

inline std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char character : bytes) {
        crc ^= static_cast<std::uint8_t>(character);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void AppendPngChunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    PutBigEndian(png, Crc32(typed));
}

// A zlib stream of stored (uncompressed) blocks.
inline std::string StoredZlib(const std::string& data) {
    std::string stream("\x78\x01", 2);
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const char character : data) {
        a = (a + static_cast<std::uint8_t>(character)) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t at = 0;
    do {
        const std::size_t count = data.size() - at < 65535 ? data.size() - at : 65535;
        stream += static_cast<char>(at + count == data.size() ? 1 : 0);
        const auto length = static_cast<std::uint16_t>(count);
        stream += static_cast<char>(length & 0xFF);
        stream += static_cast<char>(length >> 8);
        stream += static_cast<char>(~length & 0xFF);
        stream += static_cast<char>((~length >> 8) & 0xFF);
        stream.append(data, at, count);
        at += count;
    } while (at < data.size());
    PutBigEndian(stream, b << 16 | a);
    return stream;
}

// A PNG whose header states width x height and whose data holds the rows given (each with its
// filter byte): a palette picture of 1 bit a pixel when palette is given (its colours as RGB
// triples), else 8-bit RGB.
inline std::string PngBytes(std::uint32_t width, std::uint32_t height, const std::string& rows,
                            const std::string& palette = {}) {
    std::string png("\x89PNG\r\n\x1A\n", 8);
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += palette.empty() ? std::string("\x08\x02\0\0\0", 5) : std::string("\x01\x03\0\0\0", 5);
    AppendPngChunk(png, "IHDR", header);
    if (!palette.empty()) {
        AppendPngChunk(png, "PLTE", palette);
    }
    AppendPngChunk(png, "IDAT", StoredZlib(rows));
    AppendPngChunk(png, "IEND", {});
    return png;
}

// The rows of a 1-bit picture of width x rows, its left half colour 0 and its right half 1.
inline std::string TwoColourPngRows(std::int32_t width, std::int32_t rows) {
    std::string row(1 + (static_cast<std::size_t>(width) + 7) / 8, '\0');
    for (std::int32_t column = width / 2; column < width; ++column) {
        row[1 + static_cast<std::size_t>(column) / 8] |= static_cast<char>(0x80 >> (column % 8));
    }
    std::string all;
    all.reserve(row.size() * static_cast<std::size_t>(rows));
    for (std::int32_t line = 0; line < rows; ++line) {
        all += row;
    }
    return all;
}

// A 1-bit PNG, red on its left half and blue on its right.
inline std::string TwoColourPngBytes(std::int32_t width, std::int32_t height) {
    return PngBytes(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                    TwoColourPngRows(width, height), std::string("\xFF\0\0\0\0\xFF", 6));
}

// An RGB PNG of the colours given.
inline std::string PngBytes(std::int32_t width, std::int32_t height, const PictureColour& colour) {
    std::string rows;
    for (std::int32_t row = 0; row < height; ++row) {
        rows += '\0';
        for (std::int32_t column = 0; column < width; ++column) {
            const Rgb pixel = colour(column, row);
            rows += static_cast<char>(pixel.red);
            rows += static_cast<char>(pixel.green);
            rows += static_cast<char>(pixel.blue);
        }
    }
    return PngBytes(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), rows);
}

// An icon of the pictures given (PNGs or bitmaps of an icon), after its directory in turn.
inline std::string IconBytes(const std::vector<std::string>& pictures) {
    std::string icon(6 + 16 * pictures.size(), '\0');
    PutLittleEndian(icon, 2, 1, 2);
    PutLittleEndian(icon, 4, static_cast<std::uint32_t>(pictures.size()), 2);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::size_t entry = 6 + 16 * i;
        // Its side as the picture states it (a PNG's big-endian, a bitmap's little-endian), up
        // to 256, listed as 0.
        const auto byteAt = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<std::uint8_t>(pictures[i][at]));
        };
        const bool png = pictures[i].compare(0, 4, "\x89PNG") == 0;
        const std::uint32_t side = png ? byteAt(18) << 8 | byteAt(19) : byteAt(5) << 8 | byteAt(4);
        icon[entry] = static_cast<char>(side >= 256 ? 0 : side);
        icon[entry + 1] = icon[entry];
        PutLittleEndian(icon, entry + 4, 1, 2);
        PutLittleEndian(icon, entry + 6, 32, 2);
        PutLittleEndian(icon, entry + 8, static_cast<std::uint32_t>(pictures[i].size()), 4);
        PutLittleEndian(icon, entry + 12, static_cast<std::uint32_t>(icon.size()), 4);
        icon += pictures[i];
    }
    return icon;
}

// The bitmap of an icon side x side pixels, 32 bits a pixel, of the colours given, and its mask
// (all shown). The directory lists it as its size.
inline std::string IconBitmapBytes(std::int32_t side, const PictureColour& colour) {
    std::string bitmap(40, '\0');
    PutLittleEndian(bitmap, 0, 40, 4);
    PutLittleEndian(bitmap, 4, static_cast<std::uint32_t>(side), 4);
    PutLittleEndian(bitmap, 8, static_cast<std::uint32_t>(2 * side), 4);
    PutLittleEndian(bitmap, 12, 1, 2);
    PutLittleEndian(bitmap, 14, 32, 2);
    for (std::int32_t stored = 0; stored < side; ++stored) {
        for (std::int32_t column = 0; column < side; ++column) {
            const Rgb pixel = colour(column, side - 1 - stored);
            bitmap += static_cast<char>(pixel.blue);
            bitmap += static_cast<char>(pixel.green);
            bitmap += static_cast<char>(pixel.red);
            bitmap += '\xFF';
        }
    }
    bitmap += std::string(static_cast<std::size_t>((side + 31) / 32 * 4 * side), '\0');
    return bitmap;
}

inline std::string ReadBytes(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr));
    EXPECT_EQ(read, bytes.size()) << path;
    CloseHandle(file);
    return bytes;
}

inline void WriteOpenedFile(HANDLE file, const std::string& bytes) {
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_TRUE(wrote);
    ASSERT_EQ(written, bytes.size());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    SCOPED_TRACE(path);
    WriteOpenedFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                    bytes);
}

inline void WriteWideBytes(const std::wstring& path, const std::string& bytes) {
    WriteOpenedFile(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
                    bytes);
}

// The folder of the fixtures the build made, ending in a backslash.
inline std::string BuiltFixtureFolder() {
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string folder(module);
    folder.erase(folder.find_last_of('\\') + 1);
    return folder + "background\\";
}

// A fresh folder under the temporary folder, ending in a backslash; removed with its files.
class ScratchFolder {
  public:
    ScratchFolder() {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        path_ = std::string(temp) + "tarnwick-bg-" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~ScratchFolder() { RemoveTree(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

  private:
    static void RemoveTree(const std::string& folder) {
        WIN32_FIND_DATAA found{};
        HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::string name = found.cFileName;
                if (name == "." || name == "..") {
                    continue;
                }
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    RemoveTree(folder + name + "\\");
                } else {
                    DeleteFileA((folder + name).c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(folder.c_str());
    }

    std::string path_;
};
