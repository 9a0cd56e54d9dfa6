#include "tests/record/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace {

struct Decoder {
    AVCodecContext* Context = nullptr;
    AVStream* Stream = nullptr;
    ~Decoder() { avcodec_free_context(&Context); }
};

bool OpenDecoder(AVFormatContext* format, AVMediaType type, Decoder& d) {
    int index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (index < 0) return false;
    d.Stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(d.Stream->codecpar->codec_id);
    d.Context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(d.Context, d.Stream->codecpar);
    d.Context->thread_count = 1;
    return avcodec_open2(d.Context, codec, nullptr) == 0;
}

double Seconds(int64_t t, AVRational base) {
    return t == AV_NOPTS_VALUE ? 0 : static_cast<double>(t) * av_q2d(base);
}

void TakePicture(ReadVideo& out, AVFrame* frame, const Decoder& d, SwsContext*& scaler) {
    ReadFrame f;
    int64_t pts = frame->best_effort_timestamp;
    f.Time = Seconds(pts, d.Stream->time_base);
    f.Duration = Seconds(frame->pkt_duration, d.Stream->time_base);
    scaler = sws_getCachedContext(
        scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
        frame->width, frame->height, AV_PIX_FMT_RGB24,
        SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    f.Rgb.resize(static_cast<size_t>(frame->width) * frame->height * 3);
    uint8_t* planes[1] = {f.Rgb.data()};
    int strides[1] = {frame->width * 3};
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    out.Frames.push_back(std::move(f));
}

void TakeSound(ReadVideo& out, AVFrame* frame, const Decoder& d, SwrContext*& resampler) {
    if (!resampler) {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                            &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                            frame->sample_rate, 0, nullptr);
        swr_init(resampler);
        out.SampleRate = frame->sample_rate;
        out.SoundStart = Seconds(frame->best_effort_timestamp, d.Stream->time_base);
    }
    size_t at = out.Samples.size();
    out.Samples.resize(at + static_cast<size_t>(frame->nb_samples));
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.Samples.data() + at)};
    int made = swr_convert(resampler, planes, frame->nb_samples,
                           const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    out.Samples.resize(at + static_cast<size_t>(made > 0 ? made : 0));
}

}  // namespace

ReadVideo ReadVideoFile(const std::string& path) {
    ReadVideo out;
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        out.Error = "cannot open " + path;
        return out;
    }
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closer(&format,
                                                                          avformat_close_input);
    avformat_find_stream_info(format, nullptr);
    out.Container = format->iformat->name;
    Decoder video, audio;
    if (!OpenDecoder(format, AVMEDIA_TYPE_VIDEO, video)) {
        out.Error = "no video stream in " + path;
        return out;
    }
    out.VideoCodec = video.Context->codec->name;
    out.Width = video.Context->width;
    out.Height = video.Context->height;
    out.FrameRate = av_q2d(video.Stream->r_frame_rate);
    out.Duration = Seconds(video.Stream->duration, video.Stream->time_base);
    out.FileDuration = Seconds(format->duration, AV_TIME_BASE_Q);
    if (OpenDecoder(format, AVMEDIA_TYPE_AUDIO, audio)) out.AudioCodec = audio.Context->codec->name;

    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    auto drain = [&](Decoder& d) {
        while (avcodec_receive_frame(d.Context, frame) == 0) {
            if (&d == &video)
                TakePicture(out, frame, d, scaler);
            else
                TakeSound(out, frame, d, resampler);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        Decoder* d = packet->stream_index == video.Stream->index                   ? &video
                     : audio.Stream && packet->stream_index == audio.Stream->index ? &audio
                                                                                   : nullptr;
        if (d && avcodec_send_packet(d->Context, packet) == 0) drain(*d);
        av_packet_unref(packet);
    }
    for (Decoder* d : {&video, &audio})
        if (d->Context) {
            avcodec_send_packet(d->Context, nullptr);
            drain(*d);
        }
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(scaler);
    swr_free(&resampler);
    return out;
}
