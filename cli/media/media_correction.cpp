/*
 * Corrects the chroma of one video stream in a media file, encodes it again and copies the other
 * streams the output container can hold. MediaRun::Go drives it: packets are read, video goes
 * through Decode, Process, Correct and Encode, and the rest through CopyPacket, with Write as the
 * common way out. The output is opened only when the first frame is decoded or the input has
 * ended, so earlier frames and packets wait in two queues. At the end the decoder is drained
 * first, then the encoder, and then the trailer is written.
 */
#include "cli/media/media_correction.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/mastering_display_metadata.h>
#include <libavutil/pixdesc.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_error.h"
#include "cli/keyframes.h"
#include "cli/media/frame_chroma.h"
#include "planar/memo_choice.h"
#include "planar/planar_correction.h"
#include "cli/progress.h"
#include "threads/slice_workers.h"

namespace {

std::string Reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

std::string StreamName(int index) { return "stream " + std::to_string(index); }
std::string FrameName(uint64_t frame) { return "frame " + std::to_string(frame); }

// libav reads and writes through the command's own streams, so that the
// output is still written beside the target and renamed at the end, and the
// input is the descriptor the command opened.
int ReadPacket(void* opaque, uint8_t* buffer, int size) {
  std::FILE* file = static_cast<std::FILE*>(opaque);
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(size), file);
  // Bytes that came before an error or the end are handed over first; only a read that gives
  // nothing asks ferror which of the two it was.
  if (got > 0) return static_cast<int>(got);
  return std::ferror(file) ? AVERROR(errno != 0 ? errno : EIO) : AVERROR_EOF;
}

int WritePacket(void* opaque, uint8_t* buffer, int size) {
  std::FILE* file = static_cast<std::FILE*>(opaque);
  if (std::fwrite(buffer, 1, static_cast<std::size_t>(size), file) != static_cast<std::size_t>(size)) {
    return AVERROR(errno != 0 ? errno : EIO);
  }
  return size;
}

int64_t SeekFile(void* opaque, int64_t offset, int whence) {
  std::FILE* file = static_cast<std::FILE*>(opaque);
  // A question for the file's size, not a move. The flush comes first, so that bytes still in the
  // stdio buffer are counted.
  if (whence & AVSEEK_SIZE) {
    struct stat st;
    if (std::fflush(file) != 0 || fstat(fileno(file), &st) != 0) return AVERROR(errno);
    return static_cast<int64_t>(st.st_size);
  }
  // A hint to libav that fseeko does not know, so it is taken out before whence is passed on.
  whence &= ~AVSEEK_FORCE;
  if (std::fflush(file) != 0 || fseeko(file, static_cast<off_t>(offset), whence) != 0) return AVERROR(errno);
  return static_cast<int64_t>(ftello(file));
}

struct IoDeleter {
  void operator()(AVIOContext* io) const {
    if (io == nullptr) return;
    // The buffer is freed through the context, since libav may have replaced the one MakeIo
    // allocated, and avio_context_free does not free it. The FILE is not closed here.
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
};
using Io = std::unique_ptr<AVIOContext, IoDeleter>;

// Wraps an open FILE, which stays the caller's and must outlive the result. Only the callback of
// the chosen direction is set, while SeekFile serves both.
Io MakeIo(std::FILE* file, bool writing) {
  constexpr int kBufferBytes = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
  if (buffer == nullptr) throw std::bad_alloc();
  AVIOContext* io = avio_alloc_context(buffer, kBufferBytes, writing ? 1 : 0, file, writing ? nullptr : ReadPacket,
                                       writing ? WritePacket : nullptr, SeekFile);
  if (io == nullptr) {
    // The context takes over the buffer only when it has been made, so here it is still ours to
    // free.
    av_free(buffer);
    throw std::bad_alloc();
  }
  return Io(io);
}

// Closes the demuxer but leaves the custom AVIOContext alone, which its own Io frees.
struct InputDeleter {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// Frees the streams, chapters and metadata along with the context, but not its AVIOContext.
struct OutputDeleter {
  void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct DictionaryDeleter {
  void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

// The encoder for the input's codec where Debian's libavcodec has one, and
// the settings that keep what a viewer sees: x264 and x265 at a CRF of 16
// and 18, VP9 and AV1 at 20, ProRes at its profile for the input's sampling,
// FFV1 (lossless) as it is.
struct EncoderChoice {
  const char* name;
  const char* options;
};
// Gives an encoder name and its settings as k=v pairs parted by colons. A null name means no
// preference: AddEncoder then takes libavcodec's own encoder for the codec and adds no settings.
EncoderChoice DefaultEncoder(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_H264: return {"libx264", "crf=16:preset=medium"};
    // The key ends at the first equals sign, so x265-params gets the whole value log-level=error.
    case AV_CODEC_ID_HEVC: return {"libx265", "crf=18:x265-params=log-level=error"};
    case AV_CODEC_ID_VP9: return {"libvpx-vp9", "crf=20:b=0"};
    case AV_CODEC_ID_AV1: return {"libaom-av1", "crf=20:b=0:cpu-used=6"};
    case AV_CODEC_ID_PRORES: return {"prores_ks", ""};
    case AV_CODEC_ID_FFV1: return {"ffv1", "level=3"};
    case AV_CODEC_ID_VP8: return {"libvpx", "crf=10:b=10M"};
    default: return {nullptr, ""};
  }
}

// What the planar layer can turn: YUV of 8 to 16 bits, little-endian.
// Gray has no chroma and passes as it is.
bool HasChromaToTurn(const AVPixFmtDescriptor& desc, const std::string& where) {
  if (desc.flags & AV_PIX_FMT_FLAG_RGB) {
    throw DataError(where + " is RGB (" + desc.name + "): only YUV video can be corrected");
  }
  // Covers gray with alpha as well as plain gray; such video is still encoded again, only not
  // corrected.
  if (desc.nb_components < 3) return false;
  // FrameChroma moves whole bytes or 16-bit words in the machine's order with a plain shift, so
  // palettes, bit streams, floats, big-endian samples and frames in hardware memory are refused.
  if (desc.flags & (AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_FLOAT |
                    AV_PIX_FMT_FLAG_HWACCEL) ||
      desc.comp[1].depth < 8 || desc.comp[1].depth > 16 || desc.comp[1].step > 4) {
    throw DataError(where + " has the pixel format " + desc.name + ", which cannot be corrected");
  }
  return true;
}

// HDR10's mastering display and content light level, from the first frame
// (or the stream), as x265 takes them: libx265 reads neither from frames, so
// without this the re-encoded stream would play as SDR.
std::string X265HdrParams(const AVFrame& frame, const AVStream& stream) {
  const AVMasteringDisplayMetadata* display = nullptr;
  const AVContentLightMetadata* light = nullptr;
  // Metadata of the frame goes before the stream's, and each of the two kinds is looked up by
  // itself, so one may come from the frame and the other from the stream.
  if (const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_MASTERING_DISPLAY_METADATA)) {
    display = reinterpret_cast<const AVMasteringDisplayMetadata*>(side->data);
  } else {
    display = reinterpret_cast<const AVMasteringDisplayMetadata*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, nullptr));
  }
  if (const AVFrameSideData* side = av_frame_get_side_data(&frame, AV_FRAME_DATA_CONTENT_LIGHT_LEVEL)) {
    light = reinterpret_cast<const AVContentLightMetadata*>(side->data);
  } else {
    light = reinterpret_cast<const AVContentLightMetadata*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, nullptr));
  }
  std::string params;
  // Scales a fraction to whole units, rounded to the nearest: a white point x of 3127/10000 at
  // 50000 per unit gives 15635, and a luminance of 1000/1 at 10000 gives 10000000.
  const auto units = [](AVRational value, int per_unit) {
    return std::to_string(av_rescale(value.num, per_unit, value.den));
  };
  if (display != nullptr && display->has_primaries && display->has_luminance) {
    // G, B, R in x265's order, chromaticities in 0.00002, luminance in 0.0001 cd/m2.
    const auto point = [&](const AVRational* xy) {
      return "(" + units(xy[0], 50000) + "," + units(xy[1], 50000) + ")";
    };
    // libavutil keeps the primaries as red, green, blue, hence the indices 1, 2 and 0.
    params += "master-display=G" + point(display->display_primaries[1]) + "B" + point(display->display_primaries[2]) +
              "R" + point(display->display_primaries[0]) + "WP" + point(display->white_point) + "L(" +
              units(display->max_luminance, 10000) + "," + units(display->min_luminance, 10000) + ")";
  }
  if (light != nullptr) {
    if (!params.empty()) params += ":";
    params += "max-cll=" + std::to_string(light->MaxCLL) + "," + std::to_string(light->MaxFALL);
  }
  // These two are added only when there is metadata to carry; an empty result leaves the encoder's
  // settings untouched.
  if (!params.empty()) params = "hdr-opt=1:repeat-headers=1:" + params;
  return params;
}

// Whether the container can take a stream of this codec as it is: where the
// muxer does not know (a negative answer), one that has no codec of the
// stream's kind at all (YUV4MPEG2's audio) cannot. Attachments are no codec
// of a muxer's.
bool Holds(const AVOutputFormat& format, const AVCodecParameters& par) {
  if (par.codec_type == AVMEDIA_TYPE_ATTACHMENT) return true;
  // 1 is yes, 0 is no and a negative number means that the muxer cannot tell.
  const int answer = avformat_query_codec(&format, par.codec_id, FF_COMPLIANCE_NORMAL);
  if (answer >= 0) return answer == 1;
  // Only the kind of stream is judged here, by whether the muxer names a default codec for it.
  // Kinds without such a field, such as data, are let through.
  switch (par.codec_type) {
    case AVMEDIA_TYPE_AUDIO: return format.audio_codec != AV_CODEC_ID_NONE;
    case AVMEDIA_TYPE_SUBTITLE: return format.subtitle_codec != AV_CODEC_ID_NONE;
    case AVMEDIA_TYPE_VIDEO: return format.video_codec != AV_CODEC_ID_NONE;
    default: return true;
  }
}

// One correction from input to output, made for a single call of Go. It keeps references to its
// four arguments, so they must outlive it.
class MediaRun {
 public:
  MediaRun(const NamedStream& in, const NamedStream& out, const CorrectionRun& run, const MediaOptions& options)
      : in_(in), out_(out), run_(run), options_(options) {}

  CorrectedStream Go();

 private:
  void OpenInput();
  void OpenOutput(const AVFrame* first);
  void Process(AVFrame& frame);
  void AddEncoder(AVStream* in_stream, const AVFrame* first);
  void Decode(const AVPacket* packet);
  void Correct(AVFrame& frame);
  void Encode(AVFrame* frame);
  void Write(AVPacket* packet, const std::string& what);
  void CopyPacket(AVPacket& packet);
  DataError OutputError(const std::string& where, int error) const {
    return DataError("cannot write " + out_.name + " at " + where + ": " + Reason(error));
  }

  const NamedStream& in_;
  const NamedStream& out_;
  const CorrectionRun& run_;
  const MediaOptions& options_;

  // Declared before the format contexts and so destroyed after them, as those still point to these
  // through pb.
  Io in_io_, out_io_;
  std::unique_ptr<AVFormatContext, InputDeleter> ic_;
  std::unique_ptr<AVFormatContext, OutputDeleter> oc_;
  std::unique_ptr<AVCodecContext, CodecDeleter> decoder_, encoder_;
  std::unique_ptr<AVFrame, FrameDeleter> frame_;
  std::unique_ptr<AVPacket, PacketDeleter> packet_;
  // Until the first frame is decoded (its side data go to the encoder, and
  // the header needs the encoder), what is read waits here.
  std::deque<std::unique_ptr<AVFrame, FrameDeleter>> waiting_frames_;
  std::deque<std::unique_ptr<AVPacket, PacketDeleter>> waiting_packets_;
  std::vector<int> out_index_;  // by input stream; -1: left out
  int video_ = -1;
  std::string video_name_;
  std::optional<AngleTrack> track_;
  std::optional<SliceWorkers> workers_;
  std::optional<PlanarCorrection> correction_;
  std::optional<FrameChroma> chroma_;
  // The angle correction_ was built for; it means nothing while correction_ is empty.
  int16_t tag_ = 0;
  // Stays false for gray video, whose frames go to the encoder as they were decoded.
  bool turn_ = false;
  // Its frame count goes up between Correct and Encode, so messages before that step name the
  // count plus one and those after it the count itself.
  CorrectedStream result_;
};

// Opens the container, settles which stream is the video and opens its decoder. Everything later
// relies on video_ and video_name_, which are set here.
void MediaRun::OpenInput() {
  in_io_ = MakeIo(in_.file, false);
  AVFormatContext* ic = avformat_alloc_context();
  if (ic == nullptr) throw std::bad_alloc();
  // Has to be set before avformat_open_input, which would otherwise try to open a file by name.
  ic->pb = in_io_.get();
  ic->flags |= AVFMT_FLAG_CUSTOM_IO;
  int error = avformat_open_input(&ic, nullptr, nullptr, nullptr);
  if (error < 0) throw DataError("cannot read " + in_.name + ": " + Reason(error));
  // Owned only from here on: when avformat_open_input fails it has already freed the context.
  ic_.reset(ic);
  error = avformat_find_stream_info(ic, nullptr);
  if (error < 0) throw DataError("cannot read the streams of " + in_.name + ": " + Reason(error));

  for (unsigned k = 0; k < ic->nb_streams && video_ < 0; ++k) {
    const AVStream* s = ic->streams[k];
    // Cover art is stored as a video stream of a single picture, so it is passed over unless its
    // number is asked for.
    const bool video = s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC);
    // With a stream number given, the kind is not looked at here, so that asking for an audio
    // stream is answered with a message of its own below.
    if (options_.stream >= 0 ? static_cast<int>(k) == options_.stream : video) video_ = static_cast<int>(k);
  }
  // A number past the end leaves video_ at -1, so this comes before the general message that there
  // is no video.
  if (options_.stream >= static_cast<int>(ic->nb_streams)) {
    throw DataError(in_.name + " has no " + StreamName(options_.stream) + " (it has " + std::to_string(ic->nb_streams) +
                    ")");
  }
  if (video_ < 0) throw DataError(in_.name + " has no video stream");
  video_name_ = in_.name + " " + StreamName(video_);
  const AVStream* vs = ic->streams[video_];
  if (vs->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) throw DataError(video_name_ + " is not video");
  const AVCodec* codec = avcodec_find_decoder(vs->codecpar->codec_id);
  if (codec == nullptr) {
    throw DataError(video_name_ + ": no decoder for " + avcodec_get_name(vs->codecpar->codec_id));
  }
  decoder_.reset(avcodec_alloc_context3(codec));
  if (!decoder_) throw std::bad_alloc();
  avcodec_parameters_to_context(decoder_.get(), vs->codecpar);
  // Lets the decoder make sense of packet times when it works out those of the frames.
  decoder_->pkt_timebase = vs->time_base;
  // At least 1, since 0 would leave the number of threads to libavcodec.
  decoder_->thread_count = std::clamp(run_.threads, 1, 16);
  error = avcodec_open2(decoder_.get(), codec, nullptr);
  if (error < 0) throw DataError("cannot decode " + video_name_ + ": " + Reason(error));
}

// Chooses, sets up and opens the encoder. The picture's size, format and colour description come
// from the input's parameters, as no step of the run converts them; first may be null and serves
// only the HDR metadata.
void MediaRun::AddEncoder(AVStream* in_stream, const AVFrame* first) {
  const AVCodecParameters* par = in_stream->codecpar;
  // The input's codec where the container holds it; else the container's own
  // (VP9 for .webm, raw frames for .y4m).
  const AVOutputFormat* container = oc_->oformat;
  const bool held = avformat_query_codec(container, par->codec_id, FF_COMPLIANCE_UNOFFICIAL) == 1;
  // A container that names no video codec of its own leaves the input's codec in place. A muxer
  // that cannot tell counts as one that does not hold it.
  const AVCodecID id = held || container->video_codec == AV_CODEC_ID_NONE ? par->codec_id : container->video_codec;
  const EncoderChoice choice = DefaultEncoder(id);
  const AVCodec* codec = options_.codec.empty()
                             ? (choice.name ? avcodec_find_encoder_by_name(choice.name) : avcodec_find_encoder(id))
                             : avcodec_find_encoder_by_name(options_.codec.c_str());
  if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
    throw DataError(options_.codec.empty()
                        ? video_name_ + ": no encoder for " + avcodec_get_name(par->codec_id) +
                              "; choose one with --codec"
                        : "--codec " + options_.codec + " is no video encoder this build of libavcodec has");
  }
  const auto format = static_cast<AVPixelFormat>(par->format);
  // A null list says nothing about the formats, so the choice is then left to avcodec_open2.
  bool takes_format = codec->pix_fmts == nullptr;
  for (const AVPixelFormat* f = codec->pix_fmts; f != nullptr && *f != AV_PIX_FMT_NONE; ++f) {
    takes_format = takes_format || *f == format;
  }
  if (!takes_format) {
    throw DataError("the encoder " + std::string(codec->name) + " cannot keep the pixel format " +
                    av_get_pix_fmt_name(format) + " of " + video_name_ + "; choose another with --codec");
  }
  encoder_.reset(avcodec_alloc_context3(codec));
  if (!encoder_) throw std::bad_alloc();
  AVCodecContext* ec = encoder_.get();
  ec->width = par->width;
  ec->height = par->height;
  ec->pix_fmt = format;
  ec->sample_aspect_ratio = par->sample_aspect_ratio;
  ec->color_range = par->color_range;
  ec->color_primaries = par->color_primaries;
  ec->color_trc = par->color_trc;
  ec->colorspace = par->color_space;
  ec->chroma_sample_location = par->chroma_location;
  ec->field_order = par->field_order;
  ec->framerate = in_stream->avg_frame_rate.num > 0 ? in_stream->avg_frame_rate : in_stream->r_frame_rate;
  // Each frame keeps its time; a container without timestamps (YUV4MPEG2)
  // counts frames at the frame rate instead.
  const bool counts_frames =
      (container->flags & AVFMT_NOTIMESTAMPS) || std::strcmp(container->name, "yuv4mpegpipe") == 0;
  // At 25 frames a second the base is 1/25, so the times passed to the encoder become 0, 1, 2 and
  // so on. In other containers the input's base is kept, and with it the spacing of a variable
  // rate.
  ec->time_base = counts_frames && ec->framerate.num > 0 ? av_inv_q(ec->framerate) : in_stream->time_base;
  // Such containers keep the codec's headers once, outside the packets. The flag must be set
  // before the encoder is opened, since that is when the headers are made.
  if (oc_->oformat->flags & AVFMT_GLOBALHEADER) ec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* settings = nullptr;
  // The defaults belong to the encoder chosen here and are left out when --codec names one. The
  // user's options go into the same dictionary afterwards and replace equal keys: crf=20 over
  // crf=16:preset=medium leaves crf=20 and preset=medium.
  if (options_.codec.empty() && choice.name != nullptr) av_dict_parse_string(&settings, choice.options, "=", ":", 0);
  if (!options_.codec_options.empty() &&
      av_dict_parse_string(&settings, options_.codec_options.c_str(), "=", ":", 0) < 0) {
    av_dict_free(&settings);
    throw DataError("--codec-options takes k=v:k=v, not '" + options_.codec_options + "'");
  }
  if (std::string(codec->name) == "libx265" && first != nullptr) {
    const std::string hdr = X265HdrParams(*first, *in_stream);
    const AVDictionaryEntry* given = av_dict_get(settings, "x265-params", nullptr, 0);
    if (!hdr.empty()) {
      // The joined string is made before av_dict_set, which replaces the entry and frees the value
      // that given points to.
      const std::string all = given != nullptr ? hdr + ":" + given->value : hdr;
      av_dict_set(&settings, "x265-params", all.c_str(), 0);
    }
  }
  std::unique_ptr<AVDictionary, DictionaryDeleter> kept(settings);
  const int error = avcodec_open2(ec, codec, &settings);
  // avcodec_open2 may free the dictionary and put another with the unused entries in its place, so
  // the old pointer is dropped without freeing and the new one is taken over.
  kept.release();
  kept.reset(settings);
  if (error < 0) {
    throw DataError("cannot open the encoder " + std::string(codec->name) + " for " + video_name_ + ": " +
                    Reason(error));
  }
  // An empty key with this flag matches whatever entry is left, that is, an option the encoder did
  // not take. A misspelt option thus stops the run and is not silently ignored.
  if (const AVDictionaryEntry* unused = av_dict_get(settings, "", nullptr, AV_DICT_IGNORE_SUFFIX)) {
    throw DataError("the encoder " + std::string(codec->name) + " has no option '" + unused->key + "'");
  }
}

// Makes the muxer, its streams and chapters, and writes the header. The video's encoder is opened
// on the way, because the header needs its parameters.
void MediaRun::OpenOutput(const AVFrame* first) {
  const AVOutputFormat* format = av_guess_format(nullptr, out_.path.c_str(), nullptr);
  if (format == nullptr) {
    throw DataError("cannot tell a container from the name of " + out_.name +
                    ": give it an extension such as .mkv, .mp4 or .mov");
  }
  AVFormatContext* oc = nullptr;
  int error = avformat_alloc_output_context2(&oc, format, nullptr, nullptr);
  if (error < 0) throw DataError("cannot make " + out_.name + ": " + Reason(error));
  oc_.reset(oc);
  out_io_ = MakeIo(out_.file, true);
  oc->pb = out_io_.get();
  oc->flags |= AVFMT_FLAG_CUSTOM_IO;
  // YUV4MPEG2 above 8 bits, as the command itself reads it.
  oc->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
  av_dict_copy(&oc->metadata, ic_->metadata, 0);

  // Output numbers close up over streams left out: if the second of three is dropped, the indices
  // are 0, -1 and 1. CopyPacket and Encode find their stream through this list.
  out_index_.assign(ic_->nb_streams, -1);
  for (unsigned k = 0; k < ic_->nb_streams; ++k) {
    AVStream* is = ic_->streams[k];
    const bool video = static_cast<int>(k) == video_;
    if (!video && !Holds(*format, *is->codecpar)) {
      // Said even with --quiet: it is about the data.
      std::fprintf(stderr, "quenlor: %s %s (%s) cannot go into %s and is left out\n", in_.name.c_str(),
                   StreamName(static_cast<int>(k)).c_str(), avcodec_get_name(is->codecpar->codec_id), format->name);
      continue;
    }
    AVStream* os = avformat_new_stream(oc, nullptr);
    if (os == nullptr) throw std::bad_alloc();
    out_index_[k] = os->index;
    if (video) {
      AddEncoder(is, first);
      // Taken from the opened encoder, since its extra data does not exist before that.
      avcodec_parameters_from_context(os->codecpar, encoder_.get());
    } else {
      avcodec_parameters_copy(os->codecpar, is->codecpar);
      // The input container's tag may mean nothing in this one: the muxer picks.
      os->codecpar->codec_tag = 0;
    }
    // Only a wish: avformat_write_header may choose another base, which is why packets are
    // rescaled to the stream's base when they are written.
    os->time_base = video ? encoder_->time_base : is->time_base;
    os->avg_frame_rate = is->avg_frame_rate;
    os->r_frame_rate = is->r_frame_rate;
    os->sample_aspect_ratio = is->sample_aspect_ratio;
    os->disposition = is->disposition;
    av_dict_copy(&os->metadata, is->metadata, 0);
    // Mastering display, content light level, display matrix, ...: as they were.
    for (int s = 0; s < is->nb_side_data; ++s) {
      const AVPacketSideData& side = is->side_data[s];
      // The output stream owns this buffer and frees it, so the bytes are copied and the input's
      // are not shared.
      uint8_t* data = av_stream_new_side_data(os, side.type, side.size);
      if (data == nullptr) throw std::bad_alloc();
      std::memcpy(data, side.data, side.size);
    }
  }
  if (ic_->nb_chapters > 0) {
    // Allocated with libav's own functions, because avformat_free_context frees the list and its
    // chapters.
    oc->chapters = static_cast<AVChapter**>(av_calloc(ic_->nb_chapters, sizeof(AVChapter*)));
    if (oc->chapters == nullptr) throw std::bad_alloc();
    for (unsigned k = 0; k < ic_->nb_chapters; ++k) {
      const AVChapter* from = ic_->chapters[k];
      auto* to = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
      if (to == nullptr) throw std::bad_alloc();
      to->id = from->id;
      to->time_base = from->time_base;
      to->start = from->start;
      to->end = from->end;
      av_dict_copy(&to->metadata, from->metadata, 0);
      // Counted only once filled in, so that if a later allocation throws, the context frees just
      // the chapters it has.
      oc->chapters[oc->nb_chapters++] = to;
    }
  }
  // All streams must be in place by now, and no packet may be written before it.
  error = avformat_write_header(oc, nullptr);
  if (error < 0) throw OutputError("the header", error);
}

// Turns the chroma of one frame in place: gathered into two planes, corrected by the worker
// threads and scattered back. What the frames share, the planes, the workers and the correction,
// is made when first needed and kept.
void MediaRun::Correct(AVFrame& frame) {
  const auto* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  if (desc == nullptr) throw DataError(video_name_ + " " + FrameName(result_.frames + 1) + " has no pixel format");
  if (!chroma_) {
    turn_ = HasChromaToTurn(*desc, video_name_);
    if (!turn_) return;
    chroma_.emplace(*desc, frame.width, frame.height);
    workers_.emplace(std::clamp(run_.threads, 1, kMaxThreads));
    result_.bits = chroma_->bits();
    // For 10 bits this is 1023; for 16 bits it is 65535, which just fits.
    result_.maximum = static_cast<uint16_t>((1u << chroma_->bits()) - 1);
  }
  if (!turn_) return;
  int16_t tag = run_.setting.tag;
  if (track_) {
    // Counted in the input stream's time base, the same one Go gave the track as its tick.
    const int64_t at = frame.best_effort_timestamp;
    if (at == AV_NOPTS_VALUE) {
      throw DataError(video_name_ + " " + FrameName(result_.frames + 1) + " has no timestamp to place keyframes on");
    }
    tag = track_->TagAt(at);
  }
  // Built again only when the angle changes, so a held angle costs one build for all its frames.
  if (!correction_ || tag != tag_) {
    correction_.reset();
    // With an angle that moves, a table of every pair pays only where a
    // frame has as many pairs as it holds; and a table or memo only where it
    // pays at this level at all (planar/memo_choice.h).
    const bool use_memo = run_.use_memo && PlanarMemoPays(chroma_->bits(), run_.cpu_level) &&
                          (!track_ || chroma_->bits() > 10 ||
                           chroma_->samples() >= (std::size_t{1} << (2 * chroma_->bits())));
    // With keyframes at 8 bits a frame needs 65536 chroma samples for the memo: 1920x1080 in 4:2:0
    // has 960 * 540 = 518400 and gets it. At 10 bits the bound is 1048576, which that size misses
    // and 3840x2160 with 2073600 passes. Above 10 bits the size is not asked.
    correction_.emplace(chroma_->bits(), CorrectionSettingOfTag(tag), run_.cpu_level, use_memo);
    tag_ = tag;
  }
  // The decoder may still use this picture as a reference for later ones. If its buffers are
  // shared the frame gets its own copy, and Scatter does not spoil what is decoded next.
  const int error = av_frame_make_writable(&frame);
  if (error < 0) throw DataError(video_name_ + " " + FrameName(result_.frames + 1) + ": " + Reason(error));
  chroma_->Gather(frame);
  // Added up over all frames of the run.
  result_.samples_above_maximum +=
      correction_->CorrectPlanes(chroma_->cb(), chroma_->cr(), chroma_->samples(), *workers_);
  chroma_->Scatter(frame);
}

// A packet of a stream other than the video, as it is: only its times are
// given in the output stream's time base.
void MediaRun::CopyPacket(AVPacket& packet) {
  const int index = packet.stream_index;
  // A demuxer may find a stream only while reading, after the list was made; its packets are
  // dropped like those of a stream left out.
  if (index < 0 || index >= static_cast<int>(out_index_.size()) || out_index_[index] < 0) return;
  AVStream* os = oc_->streams[out_index_[index]];
  av_packet_rescale_ts(&packet, ic_->streams[index]->time_base, os->time_base);
  packet.stream_index = os->index;
  // The byte position in the input means nothing in the output, and -1 marks it as unknown.
  packet.pos = -1;
  Write(&packet, StreamName(index));
}

void MediaRun::Write(AVPacket* packet, const std::string& what) {
  // Takes over the packet's data and leaves the packet blank, so packet_ can be filled again at
  // once. The muxer holds packets back as needed to put the streams in order of time.
  const int error = av_interleaved_write_frame(oc_.get(), packet);
  if (error < 0) throw OutputError(what, error);
}

// Sends one frame and writes whatever packets are ready; null tells the encoder that no more
// frames come and draws out those it still holds.
void MediaRun::Encode(AVFrame* frame) {
  int error = avcodec_send_frame(encoder_.get(), frame);
  if (error < 0) {
    throw DataError("cannot encode " + video_name_ + " " + FrameName(result_.frames) + ": " + Reason(error));
  }
  AVStream* os = oc_->streams[out_index_[video_]];
  for (;;) {
    error = avcodec_receive_packet(encoder_.get(), packet_.get());
    // The encoder wants another frame first, or has been drained; neither is a failure. One frame
    // may yield no packet or several.
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
    if (error < 0) throw DataError("cannot encode " + video_name_ + ": " + Reason(error));
    av_packet_rescale_ts(packet_.get(), encoder_->time_base, os->time_base);
    packet_->stream_index = os->index;
    // Names the last frame sent, though an encoder that looks ahead may be giving out the packet
    // of an earlier one.
    Write(packet_.get(), FrameName(result_.frames));
  }
}

// Sends one packet and handles every frame that comes out of it; null drains the decoder at the
// end of the input.
void MediaRun::Decode(const AVPacket* packet) {
  int error = avcodec_send_packet(decoder_.get(), packet);
  if (error < 0 && error != AVERROR_EOF) {
    throw DataError("cannot decode " + video_name_ + " " + FrameName(result_.frames + 1) + ": " + Reason(error));
  }
  for (;;) {
    error = avcodec_receive_frame(decoder_.get(), frame_.get());
    if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return;
    if (error < 0) {
      throw DataError("cannot decode " + video_name_ + " " + FrameName(result_.frames + 1) + ": " + Reason(error));
    }
    if (!oc_) {
      // Cloning takes a new reference to the picture without copying it, so frame_ is free for the
      // next one. The loop goes on, as one packet may give several frames before the output is
      // open.
      waiting_frames_.emplace_back(av_frame_clone(frame_.get()));
      av_frame_unref(frame_.get());
      if (!waiting_frames_.back()) throw std::bad_alloc();
      continue;
    }
    Process(*frame_);
    av_frame_unref(frame_.get());
  }
}

// Takes a frame from the decoder or from the waiting queue; the output must be open, as the
// encoder's time base is used.
void MediaRun::Process(AVFrame& frame) {
  Correct(frame);
  ++result_.frames;
  // The frame's own time, so that a variable rate stays as it was.
  const int64_t pts = frame.best_effort_timestamp;
  // In a time base of 1/1000, a frame at 40 gets the time 1 when the encoder counts in 1/25.
  frame.pts = pts == AV_NOPTS_VALUE ? pts : av_rescale_q(pts, ic_->streams[video_]->time_base, encoder_->time_base);
  // Otherwise the encoder would take the picture type the input had as an order, and not choose
  // its own.
  frame.pict_type = AV_PICTURE_TYPE_NONE;
  Encode(&frame);
  if (run_.progress && pts != AV_NOPTS_VALUE) {
    const AVStream* vs = ic_->streams[video_];
    const int64_t start = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    // In microseconds from the stream's start, the unit of the container's duration that Go set as
    // the total. The first frame would give 0, so at least 1 is reported.
    const int64_t done = av_rescale_q(pts - start, vs->time_base, AV_TIME_BASE_Q);
    run_.progress->Update(result_.frames, static_cast<uint64_t>(std::max<int64_t>(done, 1)));
  }
}

CorrectedStream MediaRun::Go() {
  OpenInput();
  if (!run_.keyframes.empty()) {
    const AVStream* vs = ic_->streams[video_];
    const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    // Needs the stream's time base and frame rate, so it comes after OpenInput. Without keyframes
    // track_ stays empty and Correct uses the one angle of the setting.
    track_.emplace(run_.keyframes, Ratio{vs->time_base.num, vs->time_base.den},
                   rate.num > 0 && rate.den > 0 ? std::optional<Ratio>(Ratio{rate.num, rate.den}) : std::nullopt,
                   video_name_);
  }
  if (run_.progress && ic_->duration > 0) run_.progress->SetTotal(static_cast<uint64_t>(ic_->duration));
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!frame_ || !packet_) throw std::bad_alloc();
  // Runs once, and empties both queues after the header is written. Process and CopyPacket look up
  // their output streams, so neither queue can be worked off earlier.
  const auto open_output = [&] {
    OpenOutput(waiting_frames_.empty() ? nullptr : waiting_frames_.front().get());
    for (auto& packet : waiting_packets_) CopyPacket(*packet);
    waiting_packets_.clear();
    for (auto& frame : waiting_frames_) Process(*frame);
    waiting_frames_.clear();
  };
  for (;;) {
    const int error = av_read_frame(ic_.get(), packet_.get());
    if (error == AVERROR_EOF) break;
    if (error < 0) throw DataError("cannot read " + in_.name + ": " + Reason(error));
    const int index = packet_->stream_index;
    // Only until the first video frame is decoded; after that the packets of other streams are
    // copied as they are read.
    if (!oc_ && index != video_) {
      waiting_packets_.emplace_back(av_packet_clone(packet_.get()));
      av_packet_unref(packet_.get());
      if (!waiting_packets_.back()) throw std::bad_alloc();
      continue;
    }
    if (index == video_) {
      // Encoding uses packet_ too: the packet read goes to the decoder first.
      std::unique_ptr<AVPacket, PacketDeleter> read(av_packet_clone(packet_.get()));
      av_packet_unref(packet_.get());
      if (!read) throw std::bad_alloc();
      Decode(read.get());
      // A decoder may take several packets before it gives a frame, so the output is opened only
      // once one is waiting.
      if (!oc_ && !waiting_frames_.empty()) open_output();
    } else {
      CopyPacket(*packet_);
    }
    av_packet_unref(packet_.get());
  }
  // A decoder with delay may hold all the frames of a short clip until now, so they are drawn out
  // before the output is opened for them. If there were none, OpenOutput gets null and the other
  // streams are still written.
  Decode(nullptr);
  if (!oc_) open_output();
  // After the last frame has been processed, since an encoder takes no more once it is being
  // drained.
  Encode(nullptr);
  const int error = av_write_trailer(oc_.get());
  if (error < 0) throw OutputError("the end", error);
  avio_flush(out_io_.get());
  // The AVIOContext remembers a failed write, such as on a full disk, that no call above has
  // reported; the flush makes the last bytes count.
  if (out_io_->error < 0) throw OutputError("the end", out_io_->error);
  return result_;
}

}  // namespace

// Judges by content, with the name as a further hint to libavformat. The file must be open and
// able to seek, as it is put back to its start for whoever reads it next.
bool IsMediaFile(const NamedStream& in) {
  // The probe functions want zeroed padding after the data; data.buf_size does not count it.
  unsigned char probe[4096 + AVPROBE_PADDING_SIZE] = {};
  const std::size_t got = std::fread(probe, 1, 4096, in.file);
  std::rewind(in.file);
  if (got == 0) return false;
  AVProbeData data{};
  data.filename = in.path.c_str();
  data.buf = probe;
  data.buf_size = static_cast<int>(got);
  int score = 0;
  const AVInputFormat* format = av_probe_input_format3(&data, 1, &score);
  // A lower score is little more than a guess, and the file is then not taken for media.
  return format != nullptr && score >= AVPROBE_SCORE_RETRY;
}

CorrectedStream CorrectMediaFile(const NamedStream& in, const NamedStream& out, const CorrectionRun& run,
                                 const MediaOptions& options) {
  // The reasons come in the command's own one-line messages.
  av_log_set_level(AV_LOG_QUIET);
  return MediaRun(in, out, run, options).Go();
}
