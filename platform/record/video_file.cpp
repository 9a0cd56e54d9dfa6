// Video files through FFmpeg's libraries: libavformat writes the container
// into our own output (so that the temporary name and every write error stay
// in our hands), libavcodec encodes, libswscale stretches and converts the
// picture for the video codecs, libswresample the speaker's samples for the
// sound codecs.
//
// Each format has its own grid of frame times. H.264, VP9 and the animated
// PNG keep the retrace's 70 frames a second. A GIF counts delays in
// hundredths of a second and players stretch delays under two of them, so a
// GIF has a grid of 50 frames a second and shows, at each point of it, the
// last picture handed in by then.
//
// A picture is encoded only once its successor differs (or at the end), with
// the time until then as its duration; a picture that stays is encoded again
// every second so that players can seek and the streams stay interleaved.
//
// H.264 and VP9 get the window's smooth 4:3 stretch: each row repeated to the
// next whole multiple above the 4:3 height, then filtered down to it. The GIF
// and the animated PNG repeat the nearest row, so that every pixel keeps one
// of the card's colours exactly.
#include "platform/record/video_file.h"

#include "platform/record/video_module.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "platform/machine/synth.h"
#include "platform/machine/video.h"
#include "platform/record/outputfile.h"

namespace {

constexpr int IoBufferSize = 64 * 1024;

struct FormatInfo {
    VideoFormat Format;
    const char* Muxer;
    const char* VideoEncoder;
    const char* AudioEncoder;  // nullptr: no sound track
    AVPixelFormat Pixels;
    int FrameRate;
};

constexpr FormatInfo Formats[] = {
    {VideoFormat::Mp4, "mp4", "libx264", "aac", AV_PIX_FMT_YUV420P, 70},
    {VideoFormat::WebM, "webm", "libvpx-vp9", "libopus", AV_PIX_FMT_YUV420P, 70},
    {VideoFormat::Gif, "gif", "gif", nullptr, AV_PIX_FMT_PAL8, 50},
    {VideoFormat::Apng, "apng", "apng", nullptr, AV_PIX_FMT_RGB24, 70},
};

const FormatInfo& InfoOf(VideoFormat format) {
    for (const FormatInfo& info : Formats)
        if (info.Format == format) return info;
    return Formats[0];
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

struct VideoFileCodec {
    const FormatInfo* Info = nullptr;

    // The file being written, and where libavformat's next write goes.
    OutputFile Out;
    uint64_t Position = 0;

    AVIOContext* Io = nullptr;
    AVFormatContext* Muxer = nullptr;
    AVCodecContext* Video = nullptr;
    AVStream* VideoStream = nullptr;
    AVCodecContext* Audio = nullptr;
    AVStream* AudioStream = nullptr;
    SwsContext* Scaler = nullptr;
    SwrContext* Resampler = nullptr;
    AVAudioFifo* SoundQueue = nullptr;
    AVFrame* Picture = nullptr;
    AVFrame* Sound = nullptr;
    AVPacket* Packet = nullptr;
    bool Started = false;
    int Width = 0, Height = 0;  // the video's 4:3 size

    // The picture handed in last, not yet encoded: it waits for its duration.
    std::vector<uint8_t> Held;
    int HeldWidth = 0, HeldHeight = 0;
    int64_t HeldPts = -1;
    // The picture as last encoded, to update only the rows that changed.
    std::vector<uint8_t> Encoded;
    int EncodedWidth = 0, EncodedHeight = 0;
    std::vector<uint8_t> Tall;     // the rows repeated, before the smooth stretch
    std::vector<uint8_t> Indexed;  // the GIF's palette indices at the picture's size
    // The GIF's palette: the common colours, or a picture's own.
    std::vector<uint32_t> CommonColours;
    bool OwnPalette = false;
    uint32_t Palette[256] = {};
    int PaletteUsed = 0;
    std::unordered_map<uint32_t, uint8_t> IndexOf;

    std::deque<std::pair<int64_t, int64_t>> Durations;  // frame pts and its duration
    std::vector<int16_t> EarlySamples;                  // the speaker before the first frame
    int64_t SoundPts = 0;                               // samples at the encoder's rate sent so far
    uint64_t SamplesIn = 0;                             // the speaker's samples handed in
    int64_t LastDuration = 0;  // of the frame encoded last, in frames of the grid
};

namespace {

// ---- The output: libavformat writes and seeks through these ----------------

int WriteBytes(void* opaque, uint8_t* data, int size) {
    VideoFileCodec& c = *static_cast<VideoFileCodec*>(opaque);
    size_t count = static_cast<size_t>(size);
    // Bytes before the end go over what was written (a container's sizes
    // filled in afterwards); the rest is appended.
    if (c.Position < c.Out.Written) {
        size_t over = static_cast<size_t>(std::min<uint64_t>(count, c.Out.Written - c.Position));
        if (!OutputRewrite(c.Out, c.Position, data, over) && c.Out.Error == 0) c.Out.Error = ESPIPE;
        c.Position += over;
        data += over;
        count -= over;
    }
    if (count > 0) OutputWrite(c.Out, data, count);
    c.Position += count;
    return c.Out.Error ? AVERROR(c.Out.Error) : size;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence) {
    VideoFileCodec& c = *static_cast<VideoFileCodec*>(opaque);
    whence &= ~AVSEEK_FORCE;
    int64_t size = static_cast<int64_t>(c.Out.Written);
    if (whence == AVSEEK_SIZE) return size;
    int64_t base = whence == SEEK_CUR   ? static_cast<int64_t>(c.Position)
                   : whence == SEEK_END ? size
                                        : 0;
    // Seeking past the end would leave a hole: nothing here needs it.
    if (base + offset < 0 || base + offset > size) return AVERROR(EINVAL);
    c.Position = static_cast<uint64_t>(base + offset);
    return static_cast<int64_t>(c.Position);
}

bool Fail(VideoFile& file, const std::string& what) {
    if (file.Error.empty()) {
        VideoFileCodec& c = *file.Codec;
        file.Error = c.Out.Error ? "cannot write " + file.Path + ": " + std::strerror(c.Out.Error)
                                 : "cannot record " + file.Path + ": " + what;
    }
    return false;
}

// ---- Encoders ----------------------------------------------------------------

bool OpenVideo(VideoFile& file, int width, int height) {
    VideoFileCodec& c = *file.Codec;
    const AVCodec* codec = avcodec_find_encoder_by_name(c.Info->VideoEncoder);
    c.Video = avcodec_alloc_context3(codec);
    if (!c.Video) return Fail(file, "out of memory");
    VideoFrameSize(width, height, c.Width, c.Height);
    AVCodecContext& v = *c.Video;
    v.width = c.Width;
    v.height = c.Height;
    v.pix_fmt = c.Info->Pixels;
    v.time_base = AVRational{1, c.Info->FrameRate};
    v.framerate = AVRational{c.Info->FrameRate, 1};
    v.gop_size = c.Info->FrameRate * 4;
    // One thread: the machine hands in one frame at a time, and a recording
    // should take one core beside the front end.
    v.thread_count = 1;
    if (c.Info->Pixels == AV_PIX_FMT_YUV420P) {
        v.colorspace = AVCOL_SPC_SMPTE170M;
        v.color_range = AVCOL_RANGE_MPEG;
    }
    if (c.Muxer->oformat->flags & AVFMT_GLOBALHEADER) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    switch (c.Info->Format) {
        case VideoFormat::Mp4:
            // Sharp glyphs on flat colours: a low constant quality, and no
            // look-ahead, so that every frame comes out as it goes in.
            av_dict_set(&options, "preset", "ultrafast", 0);
            av_dict_set(&options, "tune", "zerolatency", 0);
            av_dict_set(&options, "crf", "20", 0);
            break;
        case VideoFormat::WebM:
            av_dict_set(&options, "deadline", "realtime", 0);
            av_dict_set(&options, "cpu-used", "8", 0);
            av_dict_set(&options, "lag-in-frames", "0", 0);
            av_dict_set(&options, "row-mt", "0", 0);
            av_dict_set(&options, "crf", "24", 0);
            v.bit_rate = 0;
            break;
        case VideoFormat::Gif: break;
        case VideoFormat::Apng: v.compression_level = 3; break;
    }
    int result = avcodec_open2(c.Video, codec, &options);
    av_dict_free(&options);
    if (result < 0) return Fail(file, "the video encoder: " + AvError(result));
    c.VideoStream = avformat_new_stream(c.Muxer, nullptr);
    if (!c.VideoStream) return Fail(file, "out of memory");
    c.VideoStream->time_base = v.time_base;
    c.VideoStream->avg_frame_rate = v.framerate;
    avcodec_parameters_from_context(c.VideoStream->codecpar, c.Video);

    c.Picture = av_frame_alloc();
    if (!c.Picture) return Fail(file, "out of memory");
    c.Picture->format = v.pix_fmt;
    c.Picture->width = v.width;
    c.Picture->height = v.height;
    if (av_frame_get_buffer(c.Picture, 0) < 0) return Fail(file, "out of memory");
    if (v.pix_fmt == AV_PIX_FMT_YUV420P) {
        c.Picture->colorspace = v.colorspace;
        c.Picture->color_range = v.color_range;
    }
    return true;
}

bool OpenAudio(VideoFile& file) {
    VideoFileCodec& c = *file.Codec;
    const AVCodec* codec = avcodec_find_encoder_by_name(c.Info->AudioEncoder);
    c.Audio = avcodec_alloc_context3(codec);
    if (!c.Audio) return Fail(file, "out of memory");
    AVCodecContext& a = *c.Audio;
    // The codec's own sample format; the speaker's rate when the codec takes
    // it, else the next higher one it takes (Opus: 48 kHz).
    a.sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    a.sample_rate = SynthRate;
    if (codec->supported_samplerates) {
        int best = 0;
        for (const int* r = codec->supported_samplerates; *r; r++)
            if (*r >= SynthRate && (best == 0 || *r < best)) best = *r;
        a.sample_rate = best ? best : codec->supported_samplerates[0];
    }
    av_channel_layout_default(&a.ch_layout, 1);
    a.bit_rate = 96000;
    a.time_base = AVRational{1, a.sample_rate};
    a.thread_count = 1;
    if (c.Muxer->oformat->flags & AVFMT_GLOBALHEADER) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(c.Audio, codec, nullptr);
    if (result < 0) return Fail(file, "the sound encoder: " + AvError(result));
    c.AudioStream = avformat_new_stream(c.Muxer, nullptr);
    if (!c.AudioStream) return Fail(file, "out of memory");
    c.AudioStream->time_base = a.time_base;
    avcodec_parameters_from_context(c.AudioStream->codecpar, c.Audio);

    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&c.Resampler, &a.ch_layout, a.sample_fmt, a.sample_rate, &mono,
                            AV_SAMPLE_FMT_S16, SynthRate, 0, nullptr) < 0 ||
        swr_init(c.Resampler) < 0)
        return Fail(file, "the sound resampler");
    c.SoundQueue = av_audio_fifo_alloc(a.sample_fmt, 1, a.frame_size > 0 ? a.frame_size : 1024);
    c.Sound = av_frame_alloc();
    if (!c.SoundQueue || !c.Sound) return Fail(file, "out of memory");
    return true;
}

// Writes every packet the encoder has ready.
bool Drain(VideoFile& file, AVCodecContext* codec, AVStream* stream) {
    VideoFileCodec& c = *file.Codec;
    for (;;) {
        int result = avcodec_receive_packet(codec, c.Packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return Fail(file, "encoding: " + AvError(result));
        if (codec == c.Video) {
            while (!c.Durations.empty() && c.Durations.front().first < c.Packet->pts)
                c.Durations.pop_front();
            if (!c.Durations.empty() && c.Durations.front().first == c.Packet->pts)
                c.Packet->duration = c.Durations.front().second;
        }
        c.Packet->stream_index = stream->index;
        av_packet_rescale_ts(c.Packet, codec->time_base, stream->time_base);
        result = av_interleaved_write_frame(c.Muxer, c.Packet);
        if (result < 0 || c.Out.Error) return Fail(file, AvError(result));
    }
}

bool Send(VideoFile& file, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    int result = avcodec_send_frame(codec, frame);
    if (result < 0) return Fail(file, "encoding: " + AvError(result));
    return Drain(file, codec, stream);
}

// ---- Pictures ------------------------------------------------------------------

// The first and last row (exclusive) where two pictures of one size differ.
void ChangedRows(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width,
                 int height, int& first, int& last) {
    size_t stride = static_cast<size_t>(width) * 3;
    first = 0;
    while (first < height && std::memcmp(&a[first * stride], &b[first * stride], stride) == 0)
        first++;
    last = height;
    while (last > first &&
           std::memcmp(&a[(last - 1) * stride], &b[(last - 1) * stride], stride) == 0)
        last--;
}

// Maps the picture's rows first..last to indices of the palette. False when
// a colour is not in it and the palette is full (or fixed).
bool IndexRows(VideoFileCodec& c, const uint8_t* rgb, int width, int first, int last, bool fixed) {
    uint32_t previous = UINT32_MAX;
    uint8_t index = 0;
    for (int y = first; y < last; y++) {
        const uint8_t* p = rgb + static_cast<size_t>(y) * width * 3;
        uint8_t* out = &c.Indexed[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; x++, p += 3) {
            uint32_t colour = 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
            if (colour != previous) {
                auto found = c.IndexOf.find(colour);
                if (found == c.IndexOf.end()) {
                    if (fixed || c.PaletteUsed == 256) return false;
                    c.Palette[c.PaletteUsed] = colour;
                    found = c.IndexOf.emplace(colour, c.PaletteUsed++).first;
                }
                index = found->second;
                previous = colour;
            }
            out[x] = index;
        }
    }
    return true;
}

void UsePalette(VideoFileCodec& c, const uint32_t* colours, int count) {
    c.IndexOf.clear();
    std::fill(std::begin(c.Palette), std::end(c.Palette), 0xFF000000u);
    for (int i = 0; i < count; i++) {
        c.Palette[i] = colours[i];
        c.IndexOf.emplace(colours[i], static_cast<uint8_t>(i));
    }
    c.PaletteUsed = count;
}

// The GIF's palette indices of the held picture. A picture in the common
// colours uses the file's global palette, so that the encoder writes only
// what changed; any other picture gets a palette of its own colours.
void IndexPicture(VideoFileCodec& c, int width, int height, int& first, int& last) {
    if (c.CommonColours.empty()) {
        // Without colours given, the first picture's colours are the common ones.
        UsePalette(c, nullptr, 0);
        IndexRows(c, c.Held.data(), width, 0, height, false);
        c.CommonColours.assign(c.Palette, c.Palette + c.PaletteUsed);
    }
    if (c.OwnPalette || !IndexRows(c, c.Held.data(), width, first, last, true)) {
        first = 0;
        last = height;
        UsePalette(c, c.CommonColours.data(), static_cast<int>(c.CommonColours.size()));
        c.OwnPalette = !IndexRows(c, c.Held.data(), width, first, last, true);
        if (c.OwnPalette) {
            UsePalette(c, nullptr, 0);
            if (!IndexRows(c, c.Held.data(), width, first, last, false)) {
                // More than 256 colours (never from the card): the first 256 and black.
                std::fill(c.Indexed.begin(), c.Indexed.end(), 0);
            }
        }
    }
}

// Repeats the nearest source pixel: rows first..last of the source land in
// the output rows returned through outFirst..outLast.
void StretchNearest(const uint8_t* source, int width, int height, int bytes, int first, int last,
                    uint8_t* out, int outStride, int outWidth, int outHeight) {
    for (int y = 0; y < outHeight; y++) {
        int sy = static_cast<int>(static_cast<int64_t>(y) * height / outHeight);
        if (sy < first || sy >= last) continue;
        const uint8_t* row = source + static_cast<size_t>(sy) * width * bytes;
        uint8_t* target = out + static_cast<size_t>(y) * outStride;
        if (width == outWidth) {
            std::memcpy(target, row, static_cast<size_t>(width) * bytes);
            continue;
        }
        for (int x = 0; x < outWidth; x++) {
            int sx = static_cast<int>(static_cast<int64_t>(x) * width / outWidth);
            std::memcpy(target + x * bytes, row + sx * bytes, bytes);
        }
    }
}

// Puts the held picture into the encoder's frame, redoing only the rows that
// changed since the last frame.
bool FillPicture(VideoFile& file) {
    VideoFileCodec& c = *file.Codec;
    int width = c.HeldWidth, height = c.HeldHeight;
    int first = 0, last = height;
    bool sameSize = c.EncodedWidth == width && c.EncodedHeight == height;
    if (sameSize) ChangedRows(c.Held, c.Encoded, width, height, first, last);
    if (av_frame_make_writable(c.Picture) < 0) return Fail(file, "out of memory");
    AVFrame& f = *c.Picture;
    switch (c.Info->Pixels) {
        case AV_PIX_FMT_PAL8: {
            if (!sameSize) c.Indexed.assign(static_cast<size_t>(width) * height, 0);
            IndexPicture(c, width, height, first, last);
            std::memcpy(f.data[1], c.Palette, sizeof c.Palette);
            StretchNearest(c.Indexed.data(), width, height, 1, first, last, f.data[0],
                           f.linesize[0], c.Width, c.Height);
            break;
        }
        case AV_PIX_FMT_RGB24:
            StretchNearest(c.Held.data(), width, height, 3, first, last, f.data[0], f.linesize[0],
                           c.Width, c.Height);
            break;
        default: {
            int across = std::max(1, c.Width / width);
            int down = (c.Height + height - 1) / height;
            int tallWidth = across * width, tallHeight = down * height;
            if (!sameSize) c.Tall.assign(static_cast<size_t>(tallWidth) * tallHeight * 3, 0);
            StretchNearest(c.Held.data(), width, height, 3, first, last, c.Tall.data(),
                           tallWidth * 3, tallWidth, tallHeight);
            c.Scaler = sws_getCachedContext(c.Scaler, tallWidth, tallHeight, AV_PIX_FMT_RGB24,
                                            c.Width, c.Height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                            nullptr, nullptr, nullptr);
            if (!c.Scaler) return Fail(file, "the picture scaler");
            const uint8_t* planes[1] = {c.Tall.data()};
            int strides[1] = {tallWidth * 3};
            sws_scale(c.Scaler, planes, strides, 0, tallHeight, f.data, f.linesize);
            break;
        }
    }
    c.Encoded = c.Held;
    c.EncodedWidth = width;
    c.EncodedHeight = height;
    return true;
}

bool EncodeHeld(VideoFile& file, int64_t until) {
    VideoFileCodec& c = *file.Codec;
    c.LastDuration = until - c.HeldPts;
    if (!FillPicture(file)) return false;
    c.Picture->pts = c.HeldPts;
    c.Durations.emplace_back(c.HeldPts, until - c.HeldPts);
    return Send(file, c.Video, c.VideoStream, c.Picture);
}

// ---- Sound ---------------------------------------------------------------------

// Encodes the queued sound a frame at a time; at the end also what is left.
bool EncodeSound(VideoFile& file, bool atEnd) {
    VideoFileCodec& c = *file.Codec;
    AVCodecContext& a = *c.Audio;
    int frameSize = a.frame_size > 0 ? a.frame_size : 1024;
    while (av_audio_fifo_size(c.SoundQueue) >= frameSize ||
           (atEnd && av_audio_fifo_size(c.SoundQueue) > 0)) {
        int count = std::min(frameSize, av_audio_fifo_size(c.SoundQueue));
        av_frame_unref(c.Sound);
        c.Sound->format = a.sample_fmt;
        c.Sound->sample_rate = a.sample_rate;
        av_channel_layout_copy(&c.Sound->ch_layout, &a.ch_layout);
        bool shortFrame = (a.codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
        c.Sound->nb_samples = shortFrame ? count : frameSize;
        if (av_frame_get_buffer(c.Sound, 0) < 0) return Fail(file, "out of memory");
        av_samples_set_silence(c.Sound->extended_data, 0, c.Sound->nb_samples, 1, a.sample_fmt);
        av_audio_fifo_read(c.SoundQueue, reinterpret_cast<void**>(c.Sound->extended_data), count);
        c.Sound->pts = c.SoundPts;
        c.SoundPts += c.Sound->nb_samples;
        if (!Send(file, c.Audio, c.AudioStream, c.Sound)) return false;
    }
    return true;
}

bool QueueSound(VideoFile& file, const int16_t* samples, size_t count) {
    VideoFileCodec& c = *file.Codec;
    while (count > 0 || !samples) {
        int take = static_cast<int>(std::min<size_t>(count, 4096));
        int room = swr_get_out_samples(c.Resampler, take);
        uint8_t* converted[1] = {};
        if (room > 0 && av_samples_alloc(converted, nullptr, 1, room, c.Audio->sample_fmt, 0) < 0)
            return Fail(file, "out of memory");
        const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
        int made = room > 0 ? swr_convert(c.Resampler, converted, room, samples ? in : nullptr,
                                          samples ? take : 0)
                            : 0;
        if (made > 0) av_audio_fifo_write(c.SoundQueue, reinterpret_cast<void**>(converted), made);
        av_freep(&converted[0]);
        if (made < 0) return Fail(file, "resampling the sound");
        if (!samples) break;
        samples += take;
        count -= static_cast<size_t>(take);
    }
    return EncodeSound(file, false);
}

bool Start(VideoFile& file, int width, int height) {
    VideoFileCodec& c = *file.Codec;
    if (!OpenVideo(file, width, height)) return false;
    if (c.Info->AudioEncoder && !OpenAudio(file)) return false;
    c.Packet = av_packet_alloc();
    if (!c.Packet) return Fail(file, "out of memory");
    AVDictionary* options = nullptr;
    // A GIF plays in a loop, as GIFs do; an animated PNG plays once, to its last frame.
    if (c.Info->Format == VideoFormat::Apng) av_dict_set(&options, "plays", "1", 0);
    int result = avformat_write_header(c.Muxer, &options);
    av_dict_free(&options);
    if (result < 0) return Fail(file, AvError(result));
    c.Started = true;
    if (c.Audio && !c.EarlySamples.empty()) {
        std::vector<int16_t> early;
        early.swap(c.EarlySamples);
        return QueueSound(file, early.data(), early.size());
    }
    return true;
}

int64_t PtsOf(const VideoFileCodec& c, uint64_t ticks) {
    // The first point of the grid at or after the machine time.
    uint64_t rate = static_cast<uint64_t>(c.Info->FrameRate);
    return static_cast<int64_t>((ticks * rate + TicksPerSecond - 1) / TicksPerSecond);
}

void Release(VideoFileCodec*& codec) {
    if (!codec) return;
    VideoFileCodec& c = *codec;
    avcodec_free_context(&c.Video);
    avcodec_free_context(&c.Audio);
    sws_freeContext(c.Scaler);
    swr_free(&c.Resampler);
    if (c.SoundQueue) av_audio_fifo_free(c.SoundQueue);
    av_frame_free(&c.Picture);
    av_frame_free(&c.Sound);
    av_packet_free(&c.Packet);
    avformat_free_context(c.Muxer);
    if (c.Io) av_freep(&c.Io->buffer);
    avio_context_free(&c.Io);
    OutputDiscard(c.Out);
    delete codec;
    codec = nullptr;
}

}  // namespace

namespace {

void ModuleAbort(VideoFile& file);

bool ModuleOpen(VideoFile& file, const std::string& path, std::string& error) {
    file = VideoFile{};
    file.Path = path;
    // The library's own messages stay off the program's stderr; failures
    // come back as results and are reported in one line.
    av_log_set_level(AV_LOG_QUIET);
    if (!VideoFormatOfPath(path, file.Format, error)) return false;
    const FormatInfo& info = InfoOf(file.Format);
    for (const char* name : {info.VideoEncoder, info.AudioEncoder})
        if (name && !avcodec_find_encoder_by_name(name)) {
            error = "cannot record " + path + ": this FFmpeg has no " + name + " encoder";
            return false;
        }
    const AVOutputFormat* muxer = av_guess_format(info.Muxer, nullptr, nullptr);
    if (!muxer) {
        error = "cannot record " + path + ": this FFmpeg cannot write " + info.Muxer + " files";
        return false;
    }
    file.Codec = new VideoFileCodec;
    VideoFileCodec& c = *file.Codec;
    c.Info = &info;
    if (!OutputOpen(c.Out, path, error)) {
        Release(file.Codec);
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(av_malloc(IoBufferSize));
    c.Io = buffer ? avio_alloc_context(buffer, IoBufferSize, 1, &c, nullptr, WriteBytes, SeekBytes)
                  : nullptr;
    if (!c.Io) av_free(buffer);
    if (!c.Io || avformat_alloc_output_context2(&c.Muxer, muxer, nullptr, nullptr) < 0) {
        error = "cannot record " + path + ": out of memory";
        ModuleAbort(file);
        return false;
    }
    c.Io->seekable = OutputSeekable(c.Out) ? AVIO_SEEKABLE_NORMAL : 0;
    c.Muxer->pb = c.Io;
    c.Muxer->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    return true;
}

void ModuleCommonColours(VideoFile& file, const uint8_t (*colours)[3], int count) {
    if (!file.Codec) return;
    std::vector<uint32_t>& common = file.Codec->CommonColours;
    common.clear();
    for (int i = 0; i < count && common.size() < 256; i++) {
        uint32_t colour = 0xFF000000u | colours[i][0] << 16 | colours[i][1] << 8 | colours[i][2];
        if (std::find(common.begin(), common.end(), colour) == common.end())
            common.push_back(colour);
    }
}

bool ModuleFrame(VideoFile& file, const uint8_t* rgb, int width, int height, uint64_t ticks) {
    if (!file.Codec || !file.Error.empty()) return false;
    VideoFileCodec& c = *file.Codec;
    if (!c.Started && !Start(file, width, height)) return false;
    int64_t pts = PtsOf(c, ticks);
    size_t bytes = static_cast<size_t>(width) * height * 3;
    bool same = c.HeldPts >= 0 && width == c.HeldWidth && height == c.HeldHeight &&
                std::memcmp(rgb, c.Held.data(), bytes) == 0;
    if (same && pts - c.HeldPts < c.Info->FrameRate) return true;
    if (c.HeldPts >= 0 && pts > c.HeldPts && !EncodeHeld(file, pts)) return false;
    c.Held.assign(rgb, rgb + bytes);
    c.HeldWidth = width;
    c.HeldHeight = height;
    c.HeldPts = pts;
    return true;
}

bool ModuleSamples(VideoFile& file, const int16_t* samples, size_t count) {
    if (!file.Codec || !file.Error.empty()) return false;
    VideoFileCodec& c = *file.Codec;
    if (!c.Info->AudioEncoder) return true;
    c.SamplesIn += count;
    if (!c.Started) {
        c.EarlySamples.insert(c.EarlySamples.end(), samples, samples + count);
        return true;
    }
    return QueueSound(file, samples, count);
}

bool ModuleFinish(VideoFile& file, uint64_t ticks, std::string& error) {
    if (!file.Codec) {
        error = file.Error.empty() ? "cannot record " + file.Path : file.Error;
        return false;
    }
    VideoFileCodec& c = *file.Codec;
    bool ok = file.Error.empty() && (c.Started || c.HeldPts >= 0);
    if (ok) {
        // The last picture lasts to the end. A picture handed in for the end
        // itself is not shown, unless it is the only one.
        int64_t end = PtsOf(c, ticks);
        if (c.HeldPts < end || c.Encoded.empty())
            ok = EncodeHeld(file, std::max(end, c.HeldPts + 1));
        ok = ok && Send(file, c.Video, c.VideoStream, nullptr);
    }
    if (ok && c.Audio) {
        // Silence to the end, when the speaker's samples stop short of it.
        uint64_t want = ticks * SynthRate / TicksPerSecond;
        if (c.SamplesIn < want) {
            std::vector<int16_t> silence(want - c.SamplesIn, 0);
            ok = QueueSound(file, silence.data(), silence.size());
        }
        ok = ok && QueueSound(file, nullptr, 0) && EncodeSound(file, true) &&
             Send(file, c.Audio, c.AudioStream, nullptr);
    }
    if (ok) {
        // GIF and APNG write each frame's delay when the next one comes; the
        // last one's is an option of the muxer.
        if (c.Info->Format == VideoFormat::Gif)
            av_opt_set_int(c.Muxer->priv_data, "final_delay",
                           c.LastDuration * 100 / c.Info->FrameRate, 0);
        if (c.Info->Format == VideoFormat::Apng)
            av_opt_set_q(c.Muxer->priv_data, "final_delay",
                         AVRational{static_cast<int>(c.LastDuration), c.Info->FrameRate}, 0);
        int result = av_write_trailer(c.Muxer);
        avio_flush(c.Io);
        if (result < 0 || c.Out.Error) ok = Fail(file, AvError(result));
    }
    if (ok && !OutputFinish(c.Out, error)) {
        file.Error = error;
        ok = false;
    }
    if (!ok) {
        if (file.Error.empty()) file.Error = "cannot record " + file.Path + ": no frame to record";
        error = file.Error;
        ModuleAbort(file);
        return false;
    }
    Release(file.Codec);
    return true;
}

void ModuleAbort(VideoFile& file) {
    Release(file.Codec);
}

}  // namespace

// The module's one entry: its operations, for the program to call.
extern "C" __attribute__((visibility("default"))) const VideoFileOps* MorvikVideoFileOps() {
    static const VideoFileOps ops = {ModuleOpen,    ModuleCommonColours, ModuleFrame,
                                     ModuleSamples, ModuleFinish,        ModuleAbort};
    return &ops;
}
