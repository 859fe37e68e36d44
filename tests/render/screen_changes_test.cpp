// The changed region never loses a pixel: random screens change at random
// (pixels, characters, attributes, palette entries, the cursor, the mode),
// and consumers that draw at their own random moments, in their own blink
// phase and with or without the cursor, skip and merge frames. Each keeps a
// picture updated only in its region, once by copying the region from a
// whole redraw and once by renderFrameAreas; both must always equal a whole
// redraw.

#include "render/screen_changes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "render/frame_image.h"

namespace kaleidra {
namespace {

// A screen the test changes: a frame over buffers of its own.
struct Screen {
    Frame frame;
    std::vector<std::uint8_t> pixels;
    std::vector<TextCell> cells;

    void setMode(bool text) {
        frame = Frame{};
        frame.isText = text;
        frame.mode = text ? 3 : 0x13;
        frame.textRows = 25;
        frame.textColumns = text ? 80 : 40;
        cells.assign(static_cast<std::size_t>(frame.textRows * frame.textColumns), TextCell{});
        frame.cells = cells.data();
        if (!text) {
            frame.width = 320;
            frame.height = 200;
            pixels.assign(320 * 200, 0);
            frame.pixels = pixels.data();
        } else {
            pixels.clear();
        }
        for (int i = 0; i < 256; ++i)
            frame.palette[i] = {static_cast<std::uint8_t>(i * 3), static_cast<std::uint8_t>(i), 9};
        ++frame.version;
    }
};

Image rendered(const Frame& frame, ScreenLook look) {
    Image image;
    renderFrame(frame, image, look.blinkLit, look.cursor);
    return image;
}

void copyArea(const Image& from, Image& to, PixelArea area) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        std::memcpy(to.pixels.data() + static_cast<std::size_t>(y) * to.width + area.x,
                    from.pixels.data() + static_cast<std::size_t>(y) * from.width + area.x,
                    sizeof(std::uint32_t) * static_cast<std::size_t>(area.width));
    }
}

void changeAtRandom(Screen& screen, std::mt19937& random) {
    Frame& frame = screen.frame;
    const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    switch (below(20)) {
        case 0:
            screen.setMode(below(2) == 0);
            return;
        case 1:
        case 2:
            frame.palette[static_cast<std::size_t>(below(frame.isText ? 16 : 256))] = {
                static_cast<std::uint8_t>(below(256)), 0, 0};
            break;
        case 3:
        case 4:
            frame.cursorVisible = below(2) == 0;
            frame.cursorRow = below(frame.textRows);
            frame.cursorColumn = below(frame.textColumns);
            break;
        case 5:
        case 6:
        case 7:
        case 8: {
            TextCell& cell = screen.cells[static_cast<std::size_t>(
                below(frame.textRows) * frame.textColumns + below(frame.textColumns))];
            // Blinking attributes often, so blink turns matter.
            cell = {static_cast<std::uint8_t>(below(256)),
                    static_cast<std::uint8_t>(below(4) == 0 ? 0x80 | below(128) : below(256))};
            break;
        }
        default:
            if (frame.isText) {
                screen.cells[static_cast<std::size_t>(below(80))].attribute ^= 0x80;
            } else {
                // A box or a single pixel.
                const int x = below(320), y = below(200);
                const int width = below(3) == 0 ? 1 : below(320 - x) + 1;
                const int height = below(3) == 0 ? 1 : below(200 - y) + 1;
                const auto index = static_cast<std::uint8_t>(below(256));
                for (int row = y; row < y + height; ++row)
                    std::memset(screen.pixels.data() + row * 320 + x, index,
                                static_cast<std::size_t>(width));
            }
            break;
    }
    ++frame.version;
}

TEST(ScreenChanges, NoConsumerEverLosesAChange) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::printf("ScreenChanges seed %u\n", seed);
    std::mt19937 random(seed);
    Screen screen;
    screen.setMode(true);
    ScreenChanges changes;
    struct Consumer {
        ScreenChanges::Consumer id;
        Image picture;
        int drawOneIn;  // how often it draws: every frame, or skipping many
        Image drawnInPlace;
    };
    std::vector<Consumer> consumers;
    for (const int often : {1, 3, 17}) consumers.push_back({changes.addConsumer(), {}, often, {}});
    long drawn = 0, partial = 0;
    for (int step = 0; step < 3000; ++step) {
        changeAtRandom(screen, random);
        // Several changes between takes merge in the display itself.
        if (random() % 3 == 0) continue;
        changes.take(screen.frame);
        for (Consumer& consumer : consumers) {
            if (random() % static_cast<unsigned>(consumer.drawOneIn) != 0) continue;
            if (random() % 200 == 0) {
                changes.forget(consumer.id);
                consumer.picture = Image{};
                consumer.drawnInPlace = Image{};
            }
            const ScreenLook look{random() % 2 == 0, random() % 2 == 0};
            const ChangedRegion region = changes.regionFor(consumer.id, look);
            const Image now = rendered(changes.frame(), look);
            if (consumer.picture.width != now.width || consumer.picture.height != now.height) {
                ASSERT_EQ(region.bounds(), (PixelArea{0, 0, now.width, now.height})) << step;
                consumer.picture = now;
                consumer.drawnInPlace = now;
            } else {
                for (const PixelArea& area : region.areas()) copyArea(now, consumer.picture, area);
                ASSERT_TRUE(consumer.picture.pixels == now.pixels) << "step " << step;
                renderFrameAreas(changes.frame(), consumer.drawnInPlace.rows(), region.areas(),
                                 look.blinkLit, look.cursor);
                ASSERT_TRUE(consumer.drawnInPlace.pixels == now.pixels)
                    << "in place, step " << step;
                partial += region.bounds() != PixelArea{0, 0, now.width, now.height};
            }
            ASSERT_LE(region.areas().size(), ChangedRegion::kMostAreas);
            changes.drew(consumer.id, look);
            ++drawn;
        }
    }
    // Most regions are parts, or the test would prove nothing.
    EXPECT_GT(partial, drawn / 2);
}

// What a region holds for the usual changes: just that.
TEST(ScreenChanges, RegionsAreTheChangesOnly) {
    Screen screen;
    screen.setMode(false);
    ScreenChanges changes;
    const ScreenChanges::Consumer id = changes.addConsumer();
    changes.take(screen.frame);
    EXPECT_EQ(changes.regionFor(id, {}).bounds(), (PixelArea{0, 0, 320, 200}));
    changes.drew(id, {});
    EXPECT_TRUE(changes.regionFor(id, {}).empty());

    screen.pixels[100 * 320 + 7] = 5;
    ++screen.frame.version;
    changes.take(screen.frame);
    screen.pixels[10 * 320 + 300] = 5;  // two frames, one draw
    ++screen.frame.version;
    changes.take(screen.frame);
    const ChangedRegion two = changes.regionFor(id, {});
    ASSERT_EQ(two.areas().size(), 2u);
    EXPECT_TRUE(two.contains(7, 100) && two.contains(300, 10));
    EXPECT_EQ(two.areas()[0].width * two.areas()[0].height, 1);
    changes.drew(id, {});

    // A palette entry: where it shows, not where it does not.
    std::memset(screen.pixels.data() + 50 * 320, 9, 320 * 2);
    ++screen.frame.version;
    changes.take(screen.frame);
    changes.drew(id, {});
    screen.frame.palette[9] = {1, 2, 3};
    ++screen.frame.version;
    changes.take(screen.frame);
    EXPECT_EQ(changes.regionFor(id, {}).bounds(), (PixelArea{0, 50, 320, 2}));
    changes.drew(id, {});

    // A frame taken again unchanged changes nothing.
    changes.take(screen.frame);
    EXPECT_TRUE(changes.regionFor(id, {}).empty());
}

TEST(ScreenChanges, BlinkAndCursorAreEachConsumersOwn) {
    Screen screen;
    screen.setMode(true);
    screen.cells[2 * 80 + 5] = {'X', 0x87};
    screen.frame.cursorVisible = true;
    screen.frame.cursorRow = 24;
    screen.frame.cursorColumn = 0;
    ScreenChanges changes;
    const ScreenChanges::Consumer lit = changes.addConsumer();
    const ScreenChanges::Consumer turning = changes.addConsumer();
    changes.take(screen.frame);
    changes.drew(lit, {true, true});
    changes.drew(turning, {true, true});
    // The other phase: the blinking cell and the cursor's, for that consumer only.
    const ChangedRegion turn = changes.regionFor(turning, {false, false});
    EXPECT_EQ(turn.areas().size(), 2u);
    EXPECT_TRUE(turn.contains(5 * 9, 2 * 16) && turn.contains(0, 24 * 16));
    EXPECT_TRUE(changes.regionFor(lit, {true, true}).empty());
    // The cursor moves: the cell it leaves and the one it comes to.
    screen.frame.cursorColumn = 10;
    ++screen.frame.version;
    changes.take(screen.frame);
    const ChangedRegion moved = changes.regionFor(lit, {true, true});
    EXPECT_TRUE(moved.contains(0, 24 * 16) && moved.contains(10 * 9, 24 * 16));
    EXPECT_FALSE(moved.contains(5 * 9, 2 * 16));
}

}  // namespace
}  // namespace kaleidra
