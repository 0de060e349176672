// How much of the screen the water changes at each detail: the real effects at the store's
// default settings over a picture (a 24-bit BMP, the pebble bed of tools/make_demo_picture.py),
// fitted to the screen as the saver fits it, stepped frame by frame as the running saver steps
// them (five drop ticks a frame) for the given seconds; then, over the screen, the share of pixels
// that differ from the still picture and their mean difference a channel (8-bit channels, as the
// platform shows the RGB565 frame), at full and at half detail, for several seeds.
//
//     tarnwick_detail_look PICTURE.bmp [WIDTH HEIGHT [SECONDS [SEEDS [SHOTS_PREFIX]]]]
//
// With SHOTS_PREFIX, each detail's frame of the first seed is also written as a binary PPM of the
// screen's size, SHOTS_PREFIX-full.ppm and SHOTS_PREFIX-half.ppm.
//
//     tarnwick_detail_look --light PICTURE.bmp [WIDTH HEIGHT [SECONDS [SEEDS [SHOTS_PREFIX]]]]
//
// measures the light on the water instead, at the default strength: each seed's frame drawn lit
// and unlit (the same water), and of the lit minus the unlit, the share of the screen's pixels
// the light brightens, their mean gain a channel and the mean gain over the screen; at full
// detail, and at half detail with the light's shift from the refraction's (today's) down to 3
// less, the session's choice marked. With SHOTS_PREFIX, the first seed's lit frames are written:
// SHOTS_PREFIX-full.ppm, SHOTS_PREFIX-half.ppm (the session's shift) and
// SHOTS_PREFIX-half-refraction.ppm (the light by the refraction's shift).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/RandomGenerator.h"
#include "raster/ConversionKernel.h"
#include "raster/HalfFrame.h"
#include "saver/SaverSession.h"
#include "water/WaterField.h"

namespace {

constexpr std::int32_t kFramesPerSecond = 1000 / static_cast<std::int32_t>(kFrameTimerPeriodMs);
constexpr std::int32_t kDropTicksPerFrame =
    static_cast<std::int32_t>(kFrameTimerPeriodMs / kDropTimerPeriodMs);

std::uint32_t Little(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// An uncompressed 24-bit BMP as RGB565 (each channel's top bits); false for anything else.
bool ReadBmp(const char* path, Surface& picture) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<unsigned char> bytes;
    unsigned char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || Little(bytes, 28, 2) != 24 ||
        Little(bytes, 30, 4) != 0) {
        return false;
    }
    const std::size_t offset = Little(bytes, 10, 4);
    const auto width = static_cast<std::int32_t>(Little(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(Little(bytes, 22, 4));
    const bool bottomUp = height > 0;
    const std::int32_t rows = bottomUp ? height : -height;
    const std::size_t rowBytes = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
    if (width <= 0 || rows <= 0 ||
        offset + rowBytes * static_cast<std::size_t>(rows) > bytes.size() ||
        !picture.Create(width, rows)) {
        return false;
    }
    for (std::int32_t row = 0; row < rows; ++row) {
        const unsigned char* source =
            bytes.data() + offset +
            rowBytes * static_cast<std::size_t>(bottomUp ? rows - 1 - row : row);
        std::uint16_t* target = picture.Row(row);
        for (std::int32_t column = 0; column < width; ++column) {
            const unsigned char* bgr = source + 3 * column;
            target[column] =
                static_cast<std::uint16_t>((bgr[2] >> 3) << 11 | (bgr[1] >> 2) << 5 | bgr[0] >> 3);
        }
    }
    return true;
}

// A full-screen session without a window: the picture fitted as the saver fits it at either
// detail, the field and effects set up as SetUpField sets them, and the frame drawn into the
// output surface.
class DetailRun : public SaverSession {
  public:
    // lightShift, when not negative, replaces the session's shift of the light.
    DetailRun(Surface& picture, std::int32_t width, std::int32_t height, bool half,
              std::uint32_t seed, bool lit = false, std::int32_t lightShift = -1)
        : SaverSession(nullptr) {
        settings.lightOnWater = lit ? 1 : 0;
        settings.effectMask = RainEffect | ReboundEffect | FancyEffect;
        settings.waveSize = 4;
        settings.waveDepth = 4;
        settings.dropSize = 2;
        settings.dropWeight = 1536;
        const FieldSize size = FieldSizeFor(width, height, half);
        const FieldSize fit = FieldSizeFor(width, height, false);
        fieldWidth = size.fieldWidth;
        fieldHeight = size.fieldHeight;
        frameWidth = size.frameWidth;
        frameHeight = size.frameHeight;
        cellPixels = half ? 2 : 1;
        ready_ = FitBackground(picture, backgroundSurface, outputSurface, fit.frameWidth,
                               fit.frameHeight) &&
                 ExtendPicture(backgroundSurface, frameWidth, frameHeight) &&
                 ExtendPicture(outputSurface, frameWidth, frameHeight) &&
                 (!half || halfFrame.Create(backgroundSurface)) &&
                 waterSurfaceA.Create(fieldWidth, fieldHeight) &&
                 waterSurfaceB.Create(fieldWidth, fieldHeight);
        if (!ready_) {
            return;
        }
        InitWaterField();
        if (lightShift >= 0) {
            TheWaterField().SetLightShift(lightShift);
        }
        SeedRandom(seed);
        SeedRain();
        SeedRebound();
        SeedFancy();
    }
    bool Ready() const { return ready_; }

    void Frame() {
        for (std::int32_t tick = 0; tick < kDropTicksPerFrame; ++tick) {
            DropTick();
        }
        WaterField& water = TheWaterField();
        if (!halfFrame.Ready()) {
            water.StepAndRefract(backgroundSurface.Row(0), 0, 0, fieldWidth, fieldHeight,
                                 outputSurface.Row(0), 0, 0, outputSurface.stride);
            return;
        }
        Surface& cells = halfFrame.Next();
        water.StepAndRefract(halfFrame.background.Row(0), 0, 0, fieldWidth, fieldHeight,
                             cells.Row(0), 0, 0, cells.stride);
        DrawHalfFrameRgb565(halfFrame.Frame(), backgroundSurface, outputSurface);
        halfFrame.Advance();
    }

  private:
    bool ready_ = false;
};

struct Look {
    double displacedShare;  // of the screen's pixels
    double meanDifference;  // a channel, over the displaced pixels
};

std::int32_t ChannelDifference(std::uint32_t a, std::uint32_t b, int shift) {
    return std::abs(static_cast<std::int32_t>(a >> shift & 0xFF) -
                    static_cast<std::int32_t>(b >> shift & 0xFF));
}

Look Measure(const DetailRun& run, std::int32_t width, std::int32_t height) {
    std::int64_t displaced = 0;
    std::int64_t difference = 0;
    for (std::int32_t row = 0; row < height; ++row) {
        const std::uint16_t* shown = run.outputSurface.Row(row);
        const std::uint16_t* still = run.backgroundSurface.Row(row);
        for (std::int32_t column = 0; column < width; ++column) {
            if (shown[column] == still[column]) {
                continue;
            }
            const std::uint32_t a = XrgbFromRgb565(shown[column]);
            const std::uint32_t b = XrgbFromRgb565(still[column]);
            ++displaced;
            difference += ChannelDifference(a, b, 16) + ChannelDifference(a, b, 8) +
                          ChannelDifference(a, b, 0);
        }
    }
    const double pixels = static_cast<double>(width) * height;
    return Look{static_cast<double>(displaced) / pixels,
                displaced > 0
                    ? static_cast<double>(difference) / (3.0 * static_cast<double>(displaced))
                    : 0.0};
}

struct Light {
    double litShare;    // of the screen's pixels
    double litGain;     // a channel, over the lit pixels
    double screenGain;  // a channel, over the screen
};

// The lit frame against the unlit one of the same water.
Light MeasureLight(const Surface& unlit, const Surface& lit, std::int32_t width,
                   std::int32_t height) {
    std::int64_t brightened = 0;
    std::int64_t gain = 0;
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            const std::uint32_t a = XrgbFromRgb565(unlit.Row(row)[column]);
            const std::uint32_t b = XrgbFromRgb565(lit.Row(row)[column]);
            if (a == b) {
                continue;
            }
            ++brightened;
            for (int shift = 0; shift <= 16; shift += 8) {
                gain += static_cast<std::int32_t>(b >> shift & 0xFF) -
                        static_cast<std::int32_t>(a >> shift & 0xFF);
            }
        }
    }
    const double pixels = static_cast<double>(width) * height;
    return Light{
        static_cast<double>(brightened) / pixels,
        brightened > 0 ? static_cast<double>(gain) / (3.0 * static_cast<double>(brightened)) : 0.0,
        static_cast<double>(gain) / (3.0 * pixels)};
}

void WritePpm(const std::string& path, const DetailRun& run, std::int32_t width,
              std::int32_t height);

// The light at full detail, then at half detail by each shift of the light tried.
int MeasureLights(Surface& picture, std::int32_t width, std::int32_t height, std::int32_t frames,
                  std::int32_t seeds, const std::string& shots) {
    constexpr std::int32_t kDepth = 4;  // the store's default, as DetailRun sets it
    std::printf(
        "%d x %d, %d frames, %d seeds, strength 3: pixels lit, gain a channel over them, "
        "gain over the screen (lit minus unlit)\n",
        width, height, frames, seeds);
    Light full{};
    for (std::int32_t shiftBelow = -1; shiftBelow <= 3; ++shiftBelow) {
        const bool half = shiftBelow >= 0;
        const std::int32_t cellPixels = half ? 2 : 1;
        const std::int32_t lightShift =
            half ? RefractionShiftFor(kDepth, cellPixels) - shiftBelow : kDepth;
        Light average{};
        for (std::int32_t seed = 0; seed < seeds; ++seed) {
            const std::uint32_t seedValue = 20270105u + static_cast<std::uint32_t>(seed);
            DetailRun unlit(picture, width, height, half, seedValue);
            if (!unlit.Ready()) {
                return 1;
            }
            for (std::int32_t frame = 0; frame < frames; ++frame) {
                unlit.Frame();
            }
            DetailRun lit(picture, width, height, half, seedValue, true, lightShift);
            if (!lit.Ready()) {
                return 1;
            }
            for (std::int32_t frame = 0; frame < frames; ++frame) {
                lit.Frame();
            }
            const Light light = MeasureLight(unlit.outputSurface, lit.outputSurface, width, height);
            const bool kept = !half || lightShift == LightShiftFor(kDepth, cellPixels);
            if (seed == 0 && !shots.empty() && (kept || shiftBelow == 0)) {
                WritePpm(shots + (!half  ? "-full.ppm"
                                  : kept ? "-half.ppm"
                                         : "-half-refraction.ppm"),
                         lit, width, height);
            }
            average.litShare += light.litShare / seeds;
            average.litGain += light.litGain / seeds;
            average.screenGain += light.screenGain / seeds;
        }
        if (!half) {
            full = average;
            std::printf("full detail, light shift %d            %5.2f %%  %5.1f  %5.3f\n",
                        lightShift, 100.0 * average.litShare, average.litGain, average.screenGain);
            continue;
        }
        std::printf(
            "half detail, light shift %2d (%s)  %5.2f %%  %5.1f  %5.3f  (%.2fx %.2fx %.2fx)\n",
            lightShift, lightShift == LightShiftFor(kDepth, cellPixels) ? "kept" : "    ",
            100.0 * average.litShare, average.litGain, average.screenGain,
            average.litShare / full.litShare, average.litGain / full.litGain,
            average.screenGain / full.screenGain);
    }
    return 0;
}

void WritePpm(const std::string& path, const DetailRun& run, std::int32_t width,
              std::int32_t height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    std::vector<unsigned char> line(3 * static_cast<std::size_t>(width));
    for (std::int32_t row = 0; row < height; ++row) {
        for (std::int32_t column = 0; column < width; ++column) {
            const std::uint32_t pixel = XrgbFromRgb565(run.outputSurface.Row(row)[column]);
            unsigned char* rgb = line.data() + 3 * column;
            rgb[0] = static_cast<unsigned char>(pixel >> 16);
            rgb[1] = static_cast<unsigned char>(pixel >> 8);
            rgb[2] = static_cast<unsigned char>(pixel);
        }
        std::fwrite(line.data(), 1, line.size(), file);
    }
    std::fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    const bool lightMode = argc > 1 && std::string(argv[1]) == "--light";
    if (lightMode) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s PICTURE.bmp [WIDTH HEIGHT [SECONDS [SEEDS [SHOTS_PREFIX]]]]\n",
                     argv[0]);
        return 2;
    }
    Surface picture;
    if (!ReadBmp(argv[1], picture)) {
        std::fprintf(stderr, "%s: not an uncompressed 24-bit BMP\n", argv[1]);
        return 1;
    }
    const std::int32_t width = argc > 3 ? std::atoi(argv[2]) : 1920;
    const std::int32_t height = argc > 3 ? std::atoi(argv[3]) : 1080;
    const double seconds = argc > 4 ? std::atof(argv[4]) : 12.0;
    const std::int32_t seeds = argc > 5 ? std::max(1, std::atoi(argv[5])) : 5;
    const std::string shots = argc > 6 ? argv[6] : "";
    const auto frames = static_cast<std::int32_t>(seconds * kFramesPerSecond + 0.5);
    if (width < 8 || height < 8 || frames < 1) {
        std::fprintf(stderr, "a screen of at least 8 x 8 and a frame at least\n");
        return 2;
    }
    if (lightMode) {
        return MeasureLights(picture, width, height, frames, seeds, shots);
    }
    std::printf(
        "%d x %d, %d frames (%.1f s), %d seeds: displaced pixels, mean difference a "
        "channel\n",
        width, height, frames, seconds, seeds);
    Look averages[2] = {};
    for (int half = 0; half < 2; ++half) {
        Look least{1.0, 1e9};
        Look most{0.0, 0.0};
        for (std::int32_t seed = 0; seed < seeds; ++seed) {
            DetailRun run(picture, width, height, half != 0,
                          20270105u + static_cast<std::uint32_t>(seed));
            if (!run.Ready()) {
                std::fprintf(stderr, "no memory\n");
                return 1;
            }
            for (std::int32_t frame = 0; frame < frames; ++frame) {
                run.Frame();
            }
            const Look look = Measure(run, width, height);
            averages[half].displacedShare += look.displacedShare / seeds;
            averages[half].meanDifference += look.meanDifference / seeds;
            least = Look{std::min(least.displacedShare, look.displacedShare),
                         std::min(least.meanDifference, look.meanDifference)};
            most = Look{std::max(most.displacedShare, look.displacedShare),
                        std::max(most.meanDifference, look.meanDifference)};
            if (seed == 0 && !shots.empty()) {
                WritePpm(shots + (half != 0 ? "-half.ppm" : "-full.ppm"), run, width, height);
            }
        }
        std::printf("%s detail  %5.1f %% (%.1f-%.1f)  %5.1f (%.1f-%.1f)\n",
                    half != 0 ? "half" : "full", 100.0 * averages[half].displacedShare,
                    100.0 * least.displacedShare, 100.0 * most.displacedShare,
                    averages[half].meanDifference, least.meanDifference, most.meanDifference);
    }
    std::printf("half / full  %.2fx  %.2fx\n",
                averages[1].displacedShare / averages[0].displacedShare,
                averages[1].meanDifference / averages[0].meanDifference);
    return 0;
}
