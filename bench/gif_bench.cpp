// GIF coding side by side: giflib's encoder, as a program that writes GIFs
// with it calls it, and the recorder's own writer, on every image the
// program stored in the gallery's recordings, so both code exactly what a
// recording gives them.
//
//   kaleidra_gif_bench [--benchmark_filter=...]   (from the source folder)

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capture/gif_encoding.h"
#include "capture/gif_file.h"

namespace {

// Each benchmark loads its recording once, before the timed loop, so reading and decoding stay out
// of the measurement. The loop then codes the same images again and again in memory. The colour
// tables are kept in two forms, as vectors for the recorder's writer and as ColorMapObjects for
// giflib. Both timed functions report pixels per second and the bytes that one pass over the
// recording took.
struct StoredImage {
    kaleidra::GifImage image;
    int tableBits = 0;
    ColorMapObject* giflibColours = nullptr;  // the image's own table, for giflib
};

struct Recording {
    int width = 0, height = 0;
    std::vector<kaleidra::Rgb> global;
    ColorMapObject* giflibGlobal = nullptr;
    std::vector<StoredImage> images;
    long pixels = 0;
};

// A null map stays null, which tells giflib that the image has no table of its own. The copy is
// needed because load closes the file, which frees giflib's maps.
ColorMapObject* copyOf(const ColorMapObject* map) {
    return map == nullptr ? nullptr : GifMakeMapObject(map->ColorCount, map->Colors);
}

// A null map gives an empty vector, which load reads as an image coloured by the global table.
std::vector<kaleidra::Rgb> coloursOf(const ColorMapObject* map) {
    std::vector<kaleidra::Rgb> colours;
    for (int i = 0; map != nullptr && i < map->ColorCount; ++i) {
        colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    return colours;
}

Recording load(const std::string& path) {
    Recording recording;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    // DGifSlurp decodes every image up front, so the loop below only copies. A failure ends the
    // whole program, not just this benchmark.
    if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR) {
        std::fprintf(stderr, "cannot read %s (run from the source folder)\n", path.c_str());
        std::exit(1);
    }
    recording.width = gif->SWidth;
    recording.height = gif->SHeight;
    recording.global = coloursOf(gif->SColorMap);
    recording.giflibGlobal = copyOf(gif->SColorMap);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& d = saved.ImageDesc;
        kaleidra::GifImage image{d.Left, d.Top, d.Width, d.Height, coloursOf(d.ColorMap), {}};
        // One byte per pixel with no padding between rows: a 320x200 image gives 64000 indices.
        image.indices.assign(saved.RasterBits, saved.RasterBits + d.Width * d.Height);
        const std::size_t table =
            image.colours.empty() ? recording.global.size() : image.colours.size();
        // The sum counts each image's own rectangle, not the full screen, since only those pixels
        // get coded.
        recording.pixels += static_cast<long>(d.Width) * d.Height;
        // The table size has to be worked out before this, because the move empties image.
        recording.images.push_back(
            {std::move(image), kaleidra::gif::tableBits(table), copyOf(d.ColorMap)});
    }
    DGifCloseFile(gif, &error);
    return recording;
}

// The gallery's, and what a run at full speed records: a black start and the
// menu, coded while the program waits on nothing else.
const char* const kRecordings[] = {
    "docs/gallery/menu",     "docs/gallery/12-galaxy",        "docs/gallery/16-vga-colour",
    "docs/gallery/22-swirl", "docs/gallery/02-random-bitmap", "bench/full-speed-recording"};

// With no slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is kept.
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// giflib writes through this into a string, as into a file.
int appendTo(GifFileType* gif, const GifByteType* bytes, int count) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    // giflib compares this with the count it asked for and takes a difference as a failed write.
    return count;
}

void giflibCodes(benchmark::State& state, const std::string& name) {
    const Recording recording = load(name + ".gif");
    long bytes = 0;
    for (auto _ : state) {
        std::string out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, appendTo, &error);
        EGifPutScreenDesc(gif, recording.width, recording.height, 8, 0, recording.giflibGlobal);
        // The screen descriptor and global table are already written here, so subtracting this
        // size leaves the bytes of the images.
        const std::size_t header = out.size();
        for (const StoredImage& stored : recording.images) {
            const kaleidra::GifImage& image = stored.image;
            EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, false,
                             stored.giflibColours);
            // EGifPutLine wants a row it may modify, while the stored indices are const. Each row
            // is therefore copied first, and the copy is timed with the coding.
            std::vector<GifPixelType> row(static_cast<std::size_t>(image.width));
            for (int y = 0; y < image.height; ++y) {
                const std::uint8_t* from =
                    image.indices.data() + static_cast<std::size_t>(y) * image.width;
                row.assign(from, from + image.width);
                EGifPutLine(gif, row.data(), image.width);
            }
        }
        // Measured before closing, so the file's trailer is not counted.
        bytes = static_cast<long>(out.size() - header);
        EGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * recording.pixels);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// What the recorder does with each image: the writer's compress.
void ourCoderCodes(benchmark::State& state, const std::string& name) {
    const Recording recording = load(name + ".gif");
    long bytes = 0;
    for (auto _ : state) {
        auto writer =
            kaleidra::GifWriter::start(recording.width, recording.height, recording.global);
        // Starting from zero in each iteration makes the counter one recording's total, not a sum
        // over all iterations.
        bytes = 0;
        for (const StoredImage& stored : recording.images)
            bytes += static_cast<long>(writer->compress(stored.image)->size());
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * recording.pixels);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The initialiser runs before main, so the benchmarks are registered by the time BENCHMARK_MAIN
// looks for them.
const bool kRegistered = [] {
    for (const char* name : kRecordings) {
        benchmark::RegisterBenchmark(("giflib/" + nameOf(name)).c_str(), giflibCodes, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ours/" + nameOf(name)).c_str(), ourCoderCodes, name)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
