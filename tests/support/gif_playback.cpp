/*
 * Decodes a GIF with giflib and composes its images one after another on a single canvas, so that
 * each stored frame is the whole picture a viewer would show. The walk carries the canvas and a
 * running start time, in hundredths of a second, from one image to the next. A failure leaves its
 * reason in the error field, and frames stored before it stay in the result.
 */
#include "support/gif_playback.h"

#include <gif_lib.h>

#include <cstring>

namespace kaleidra::testing {

const GifPlayback::Shown* GifPlayback::at(int cs) const {
    for (const Shown& frame : frames) {
        // The interval is half open: with delays of 10 and 20, time 10 belongs to the second frame
        // and time 30 to none. A frame with a zero delay covers no time, so it is not found here.
        if (cs >= frame.startCs && cs < frame.startCs + frame.delayCs) return &frame;
    }
    return nullptr;
}

namespace {

bool loopsForever(const SavedImage& image) {
    // The loop count sits in the block after the one with the name, so the search stops one short
    // of the last block. The three data bytes are an id of 1 and a 16-bit count, low byte first; a
    // count of 0 means repeat for ever, and a finite count gives false.
    for (int i = 0; i + 1 < image.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = image.ExtensionBlocks[i];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
            const ExtensionBlock& data = image.ExtensionBlocks[i + 1];
            return data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 &&
                   data.Bytes[2] == 0;
        }
    }
    return false;
}

}  // namespace

GifPlayback playGif(const std::string& path) {
    GifPlayback playback;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        playback.error = GifErrorString(error);
        return playback;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        playback.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return playback;
    }
    playback.width = gif->SWidth;
    playback.height = gif->SHeight;
    Image canvas{gif->SWidth, gif->SHeight, {}};
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, pixelWord(Rgb{}));
    int startCs = 0;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        if (i == 0) playback.loops = loopsForever(image);
        GraphicsControlBlock control{};
        // Set beforehand because an image without a graphics control block leaves the structure
        // untouched. A plain zero would make colour 0 transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& desc = image.ImageDesc;
        // An image's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (colours == nullptr || desc.Left + desc.Width > canvas.width ||
            desc.Top + desc.Height > canvas.height) {
            playback.error = "frame " + std::to_string(i) + " has no colours or leaves the canvas";
            break;
        }
        // Kept for DISPOSE_PREVIOUS, which puts back what the canvas held before this image was
        // drawn.
        const Image before = canvas;
        for (int y = 0; y < desc.Height; ++y) {
            for (int x = 0; x < desc.Width; ++x) {
                const int index = image.RasterBits[y * desc.Width + x];
                // A transparent pixel keeps what earlier images left on the canvas.
                if (index == control.TransparentColor) continue;
                if (index >= colours->ColorCount) {
                    playback.error = "frame " + std::to_string(i) + " uses a colour past its table";
                    break;
                }
                const GifColorType c = colours->Colors[index];
                canvas
                    .pixels[static_cast<std::size_t>(desc.Top + y) * canvas.width + desc.Left + x] =
                    pixelWord({c.Red, c.Green, c.Blue});
            }
        }
        // The picture is stored before the disposal below, which affects only what the next image
        // is drawn over.
        playback.frames.push_back({canvas, startCs, control.DelayTime, desc.Left, desc.Top,
                                   desc.Width, desc.Height, control.TransparentColor,
                                   colours->ColorCount});
        startCs += control.DelayTime;
        if (control.DisposalMode == DISPOSE_BACKGROUND ||
            control.DisposalMode == DISPOSE_PREVIOUS) {
            // Frames that clear up after themselves: not what a recording
            // writes, but played as a viewer would.
            for (int y = 0; y < desc.Height; ++y) {
                for (int x = 0; x < desc.Width; ++x) {
                    const std::size_t at =
                        static_cast<std::size_t>(desc.Top + y) * canvas.width + desc.Left + x;
                    canvas.pixels[at] = control.DisposalMode == DISPOSE_PREVIOUS ? before.pixels[at]
                                                                                 : pixelWord(Rgb{});
                }
            }
        }
    }
    DGifCloseFile(gif, &error);
    return playback;
}

}  // namespace kaleidra::testing
