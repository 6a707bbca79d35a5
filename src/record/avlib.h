#pragma once
// FFmpeg's libraries, opened at the first recording rather than at start-up: linked, they
// (with x264, x265, vpx, opus and the rest they pull in) doubled the time the program takes
// to show. The functions used are reached through this table, looked up once from the
// sonames of the major versions the headers describe, so the types and struct layouts the
// headers give hold for what is opened. Where a library or function is missing, each
// function fails the way FFmpeg reports a failure (a negative error, a null pointer).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace record {

struct AvApi {
    bool present = false;  // every library opened and every function found
    std::string missing;   // otherwise, the first library or function that was not

    // libavutil
    decltype(&::av_strerror) strerror;
    decltype(&::av_log_set_level) logSetLevel;
    decltype(&::av_dict_set) dictSet;
    decltype(&::av_dict_free) dictFree;
    decltype(&::av_frame_alloc) frameAlloc;
    decltype(&::av_frame_free) frameFree;
    decltype(&::av_frame_get_buffer) frameGetBuffer;
    decltype(&::av_frame_make_writable) frameMakeWritable;
    decltype(&::av_frame_unref) frameUnref;
    decltype(&::av_channel_layout_default) layoutDefault;
    decltype(&::av_channel_layout_copy) layoutCopy;
    decltype(&::av_rescale_rnd) rescaleRnd;
    // libavcodec
    decltype(&::avcodec_find_encoder_by_name) findEncoder;
    decltype(&::avcodec_alloc_context3) allocContext;
    decltype(&::avcodec_free_context) freeContext;
    decltype(&::avcodec_open2) openCodec;
    decltype(&::avcodec_parameters_from_context) parametersFromContext;
    decltype(&::avcodec_parameters_to_context) parametersToContext;
    decltype(&::avcodec_send_frame) sendFrame;
    decltype(&::avcodec_receive_packet) receivePacket;
    decltype(&::avcodec_send_packet) sendPacket;
    decltype(&::avcodec_receive_frame) receiveFrame;
    decltype(&::av_packet_alloc) packetAlloc;
    decltype(&::av_packet_free) packetFree;
    decltype(&::av_packet_unref) packetUnref;
    decltype(&::av_packet_rescale_ts) packetRescaleTs;
    // libavformat
    decltype(&::avformat_alloc_output_context2) allocOutput;
    decltype(&::avformat_free_context) freeFormat;
    decltype(&::avformat_new_stream) newStream;
    decltype(&::avformat_write_header) writeHeader;
    decltype(&::av_interleaved_write_frame) interleavedWriteFrame;
    decltype(&::av_write_trailer) writeTrailer;
    decltype(&::avformat_open_input) openInput;
    decltype(&::avformat_find_stream_info) findStreamInfo;
    decltype(&::avformat_close_input) closeInput;
    decltype(&::av_find_best_stream) findBestStream;
    decltype(&::av_read_frame) readFrame;
    decltype(&::avio_open) ioOpen;
    decltype(&::avio_closep) ioClose;
    // libswscale
    decltype(&::sws_getContext) swsGetContext;
    decltype(&::sws_scale) swsScale;
    decltype(&::sws_freeContext) swsFreeContext;
    // libswresample
    decltype(&::swr_alloc_set_opts2) swrAllocSetOpts;
    decltype(&::swr_init) swrInit;
    decltype(&::swr_convert) swrConvert;
    decltype(&::swr_get_out_samples) swrGetOutSamples;
    decltype(&::swr_free) swrFree;
};
const AvApi& avLib();

}  // namespace record
