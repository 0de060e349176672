// Picture files for the background tests: BMPs written here with a known pattern, the JPEGs that
// the build makes with ImageMagick (next to the test executable, in background\), and variants
// of both cut short, inflated or garbled.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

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
