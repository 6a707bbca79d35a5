#include "record/avlib.h"

#include "platform/lazylib.h"

#include <libswresample/version.h>
#include <libswscale/version.h>

#include <cerrno>
#include <type_traits>

namespace {

// What a function of a library that is not there does: nothing, with FFmpeg's own way of
// saying it failed.
template <typename Fn>
struct Missing;
// Takes result and argument types from the slot's own pointer type, so one template serves every
// signature. An int result becomes the negative ENOSYS error, which the callers' usual "< 0"
// checks catch.
template <typename R, typename... A>
struct Missing<R (*)(A...)> {
    static R call(A...) {
        if constexpr (std::is_void_v<R>) return;
        else if constexpr (std::is_pointer_v<R>) return nullptr;
        else return R(AVERROR(ENOSYS));
    }
};

// Works on one library at a time: bind() looks in the one opened last. There is no destructor
// closing it, as the table's pointers must stay valid after the Binder is gone.
struct Binder {
    record::AvApi& api;
    void* library = nullptr;
    const char* soname = "";

    void open(const char* name) {
        soname = name;
        library = lazylib::open(name);
        if (!library) lack(name);
    }
    void lack(const std::string& what) {
        // Only the first lack is kept, as later ones often follow from it.
        if (api.missing.empty()) api.missing = what;
        api.present = false;
    }
    template <typename Fn>
    void bind(Fn& slot, const char* name) {
        void* p = lazylib::find(library, name);
        // If the library itself is absent, open() has reported it already. Otherwise the text
        // reads like "av_packet_alloc in libavcodec.so.59".
        if (!p && library) lack(std::string(name) + " in " + soname);
        slot = p ? reinterpret_cast<Fn>(p) : &Missing<Fn>::call;
    }
};

// The soname of the major version the headers were written for (libavcodec.so.59 on Debian 12).
#define DOR4_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)
// The slot's type is the function's own, checked against its declaration.
#define DOR4_BIND(slot, fn)                                                \
    static_assert(std::is_same_v<decltype(a.slot), decltype(&::fn)>);     \
    b.bind(a.slot, #fn)

// The parameters have to be called a and b, as DOR4_BIND uses these names. A slot in AvApi has no
// initial value, so each one needs a bind line in one of these functions.
void bindUtil(record::AvApi& a, Binder& b) {
    b.open(DOR4_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR));
    DOR4_BIND(strerror, av_strerror);
    DOR4_BIND(logSetLevel, av_log_set_level);
    DOR4_BIND(dictSet, av_dict_set);
    DOR4_BIND(dictFree, av_dict_free);
    DOR4_BIND(frameAlloc, av_frame_alloc);
    DOR4_BIND(frameFree, av_frame_free);
    DOR4_BIND(frameGetBuffer, av_frame_get_buffer);
    DOR4_BIND(frameMakeWritable, av_frame_make_writable);
    DOR4_BIND(frameUnref, av_frame_unref);
    DOR4_BIND(layoutDefault, av_channel_layout_default);
    DOR4_BIND(layoutCopy, av_channel_layout_copy);
    DOR4_BIND(rescaleRnd, av_rescale_rnd);
}

void bindCodec(record::AvApi& a, Binder& b) {
    b.open(DOR4_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR));
    DOR4_BIND(findEncoder, avcodec_find_encoder_by_name);
    DOR4_BIND(allocContext, avcodec_alloc_context3);
    DOR4_BIND(freeContext, avcodec_free_context);
    DOR4_BIND(openCodec, avcodec_open2);
    DOR4_BIND(parametersFromContext, avcodec_parameters_from_context);
    DOR4_BIND(parametersToContext, avcodec_parameters_to_context);
    DOR4_BIND(sendFrame, avcodec_send_frame);
    DOR4_BIND(receivePacket, avcodec_receive_packet);
    DOR4_BIND(sendPacket, avcodec_send_packet);
    DOR4_BIND(receiveFrame, avcodec_receive_frame);
    DOR4_BIND(packetAlloc, av_packet_alloc);
    DOR4_BIND(packetFree, av_packet_free);
    DOR4_BIND(packetUnref, av_packet_unref);
    DOR4_BIND(packetRescaleTs, av_packet_rescale_ts);
}

void bindFormat(record::AvApi& a, Binder& b) {
    b.open(DOR4_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR));
    DOR4_BIND(allocOutput, avformat_alloc_output_context2);
    DOR4_BIND(freeFormat, avformat_free_context);
    DOR4_BIND(newStream, avformat_new_stream);
    DOR4_BIND(writeHeader, avformat_write_header);
    DOR4_BIND(interleavedWriteFrame, av_interleaved_write_frame);
    DOR4_BIND(writeTrailer, av_write_trailer);
    DOR4_BIND(openInput, avformat_open_input);
    DOR4_BIND(findStreamInfo, avformat_find_stream_info);
    DOR4_BIND(closeInput, avformat_close_input);
    DOR4_BIND(findBestStream, av_find_best_stream);
    DOR4_BIND(readFrame, av_read_frame);
    DOR4_BIND(ioOpen, avio_open);
    DOR4_BIND(ioClose, avio_closep);
}

void bindScalers(record::AvApi& a, Binder& b) {
    b.open(DOR4_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR));
    DOR4_BIND(swsGetContext, sws_getContext);
    DOR4_BIND(swsScale, sws_scale);
    DOR4_BIND(swsFreeContext, sws_freeContext);
    // Switches the Binder to the second library, so the swr functions must be bound below this
    // line and the sws ones above it.
    b.open(DOR4_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR));
    DOR4_BIND(swrAllocSetOpts, swr_alloc_set_opts2);
    DOR4_BIND(swrInit, swr_init);
    DOR4_BIND(swrConvert, swr_convert);
    DOR4_BIND(swrGetOutSamples, swr_get_out_samples);
    DOR4_BIND(swrFree, swr_free);
}

}  // namespace

namespace record {

const AvApi& avLib() {
    // The static runs this once, even with several threads calling. A failure is kept too:
    // libraries installed later are found only after a restart.
    static const AvApi api = [] {
        AvApi a;
        // Starts out true, and lack() clears it at the first thing not found.
        a.present = true;
        Binder b{a};
        // Each after the ones it links, so those are found already loaded.
        bindUtil(a, b);
        bindScalers(a, b);
        bindCodec(a, b);
        bindFormat(a, b);
        return a;
    }();
    return api;
}

}  // namespace record
