#include "platform/quicktime/qtmoviefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/fileio.h"
#include "platform/quicktime/qtbytes.h"
#include "platform/tempdir.h"

namespace qt {

namespace {

constexpr FourCC kVideo = fourCC("vide");
constexpr uint32_t kMacEpochOffset = 2082844800u;  // seconds from 1904 to 1970
// Track header flags: enabled, used in the movie, in its preview and its poster.
constexpr uint32_t kTrackEnabled = 1, kTrackInMovie = 2, kTrackInPreview = 4, kTrackInPoster = 8;

uint32_t macTime() { return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)) + kMacEpochOffset); }

uint32_t clamp32(int64_t value) {
  return value < 0 ? 0 : value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                      : static_cast<uint32_t>(value);
}

void identityMatrix(ByteWriter& out) {
  const uint32_t matrix[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
  for (uint32_t value : matrix) out.u32(value);
}

void movieHeader(ByteWriter& out, const Movie& movie, uint32_t now) {
  size_t atom = out.beginFullAtom(fourCC("mvhd"));
  out.u32(now);
  out.u32(now);
  out.u32(movie.timeScale());
  out.u32(clamp32(movie.duration()));
  out.fixed32(1.0);  // preferred rate
  out.fixed16(1.0);  // preferred volume
  out.zeros(10);
  identityMatrix(out);
  out.zeros(6 * 4);  // preview time and duration, poster time, selection, current time
  out.u32(static_cast<uint32_t>(movie.tracks().size() + 1));
  out.endAtom(atom);
}

void trackHeader(ByteWriter& out, const Track& track, uint32_t now) {
  uint32_t flags = kTrackInMovie | kTrackInPreview | kTrackInPoster | (track.enabled() ? kTrackEnabled : 0);
  size_t atom = out.beginFullAtom(fourCC("tkhd"), flags);
  out.u32(now);
  out.u32(now);
  out.u32(track.id());
  out.u32(0);
  out.u32(clamp32(track.duration()));
  out.zeros(8);
  out.i16(track.layer());
  out.i16(0);  // alternate group
  out.fixed16(track.volume());
  out.u16(0);
  identityMatrix(out);
  out.fixed32(track.width());
  out.fixed32(track.height());
  out.endAtom(atom);
}

void editList(ByteWriter& out, const Track& track) {
  size_t edts = out.beginAtom(fourCC("edts"));
  size_t elst = out.beginFullAtom(fourCC("elst"));
  out.u32(static_cast<uint32_t>(track.edits().size()));
  for (const EditSegment& edit : track.edits()) {
    out.u32(clamp32(edit.trackDuration));
    out.i32(static_cast<int32_t>(edit.mediaTime));
    out.fixed32(edit.rate);
  }
  out.endAtom(elst);
  out.endAtom(edts);
}

void trackReferences(ByteWriter& out, const Track& track) {
  if (track.references().empty()) return;
  size_t tref = out.beginAtom(fourCC("tref"));
  for (const auto& [type, ids] : track.references()) {
    size_t kind = out.beginAtom(type);
    for (uint32_t id : ids) out.u32(id);
    out.endAtom(kind);
  }
  out.endAtom(tref);
}

void handler(ByteWriter& out, FourCC componentType, FourCC subtype) {
  size_t atom = out.beginFullAtom(fourCC("hdlr"));
  out.fourcc(componentType);
  out.fourcc(subtype);
  out.zeros(12);  // manufacturer, flags, flags mask
  out.u8(0);      // empty name
  out.endAtom(atom);
}

void mediaInformationHeader(ByteWriter& out, const Media& media) {
  if (media.type() == kVideo) {
    size_t vmhd = out.beginFullAtom(fourCC("vmhd"), 1);
    out.u16(0x40);  // graphics mode: dither copy
    for (int i = 0; i < 3; ++i) out.u16(0x8000);
    out.endAtom(vmhd);
    return;
  }
  size_t gmhd = out.beginAtom(fourCC("gmhd"));
  size_t gmin = out.beginFullAtom(fourCC("gmin"));
  out.u16(0x40);
  for (int i = 0; i < 3; ++i) out.u16(0x8000);
  out.i16(0);  // balance
  out.u16(0);
  out.endAtom(gmin);
  out.endAtom(gmhd);
}

void dataInformation(ByteWriter& out) {
  size_t dinf = out.beginAtom(fourCC("dinf"));
  size_t dref = out.beginFullAtom(fourCC("dref"));
  out.u32(1);
  size_t self = out.beginFullAtom(fourCC("alis"), 1);  // flag 1: the data is in this file
  out.endAtom(self);
  out.endAtom(dref);
  out.endAtom(dinf);
}

// One chunk per sample: the offsets follow the samples in the data atom.
void sampleTable(ByteWriter& out, const Media& media, uint64_t& offset) {
  const auto& samples = media.samples();
  size_t stbl = out.beginAtom(fourCC("stbl"));

  size_t stsd = out.beginFullAtom(fourCC("stsd"));
  out.u32(static_cast<uint32_t>(media.sampleDescriptions().size()));
  for (const auto& entry : media.sampleDescriptions()) out.bytes(entry);
  out.endAtom(stsd);

  size_t stts = out.beginFullAtom(fourCC("stts"));
  size_t countAt = out.size();
  out.u32(0);
  uint32_t runs = 0;
  for (size_t i = 0; i < samples.size();) {
    size_t j = i;
    while (j < samples.size() && samples[j].duration == samples[i].duration) ++j;
    out.u32(static_cast<uint32_t>(j - i));
    out.u32(samples[i].duration);
    ++runs;
    i = j;
  }
  out.patch32(countAt, runs);
  out.endAtom(stts);

  size_t stsc = out.beginFullAtom(fourCC("stsc"));
  countAt = out.size();
  out.u32(0);
  runs = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i > 0 && samples[i].descriptionIndex == samples[i - 1].descriptionIndex) continue;
    out.u32(static_cast<uint32_t>(i + 1));  // first chunk
    out.u32(1);                             // samples per chunk
    out.u32(samples[i].descriptionIndex);
    ++runs;
  }
  out.patch32(countAt, runs);
  out.endAtom(stsc);

  size_t stsz = out.beginFullAtom(fourCC("stsz"));
  out.u32(0);  // sizes differ: one entry per sample
  out.u32(static_cast<uint32_t>(samples.size()));
  for (const MediaSample& sample : samples) out.u32(static_cast<uint32_t>(sample.data.size()));
  out.endAtom(stsz);

  size_t stco = out.beginFullAtom(fourCC("stco"));
  out.u32(static_cast<uint32_t>(samples.size()));
  for (const MediaSample& sample : samples) {
    out.u32(static_cast<uint32_t>(offset));
    offset += sample.data.size();
  }
  out.endAtom(stco);

  out.endAtom(stbl);
}

void mediaAtom(ByteWriter& out, const Media& media, uint32_t now, uint64_t& offset) {
  size_t mdia = out.beginAtom(fourCC("mdia"));
  size_t mdhd = out.beginFullAtom(fourCC("mdhd"));
  out.u32(now);
  out.u32(now);
  out.u32(media.timeScale());
  out.u32(clamp32(media.duration()));
  out.u16(0);  // language: English
  out.u16(0);  // quality
  out.endAtom(mdhd);
  handler(out, fourCC("mhlr"), media.type());
  size_t minf = out.beginAtom(fourCC("minf"));
  mediaInformationHeader(out, media);
  handler(out, fourCC("dhlr"), fourCC("alis"));
  dataInformation(out);
  sampleTable(out, media, offset);
  out.endAtom(minf);
  out.endAtom(mdia);
}

void userData(ByteWriter& out, const Movie& movie) {
  if (movie.userData().empty()) return;
  size_t udta = out.beginAtom(fourCC("udta"));
  for (const auto& [type, data] : movie.userData()) {
    size_t item = out.beginAtom(type);
    out.bytes(data);
    out.endAtom(item);
  }
  out.endAtom(udta);
}

uint64_t sampleBytes(const Movie& movie) {
  uint64_t total = 0;
  for (const auto& track : movie.tracks())
    if (track->media())
      for (const MediaSample& sample : track->media()->samples()) total += sample.data.size();
  return total;
}

// The movie atom and the data atom's header. The movie atom's size does not depend on
// the offsets it holds: it is measured with offset 0, then built again with the real
// start of the sample data.
OSErr fileHead(const Movie& movie, std::vector<uint8_t>& head) {
  uint64_t moovSize = movieAtom(movie, 0).size();
  uint64_t mdatSize = 8 + sampleBytes(movie);
  if (moovSize + mdatSize > std::numeric_limits<uint32_t>::max()) return movieTooLarge;
  ByteWriter out;
  out.bytes(movieAtom(movie, moovSize + 8));
  out.u32(static_cast<uint32_t>(mdatSize));
  out.fourcc(fourCC("mdat"));
  head = out.take();
  return noErr;
}

OSErr writeMovie(int fd, const std::vector<uint8_t>& head, const Movie& movie) {
  if (!lv::writeAll(fd, head.data(), head.size())) return fileError(errno);
  for (const auto& track : movie.tracks())
    if (track->media())
      for (const MediaSample& sample : track->media()->samples())
        if (!lv::writeAll(fd, sample.data.data(), sample.data.size())) return fileError(errno);
  return noErr;
}

}  // namespace

std::vector<uint8_t> movieAtom(const Movie& movie, uint64_t dataStart) {
  uint32_t now = macTime();
  uint64_t offset = dataStart;
  ByteWriter out;
  size_t moov = out.beginAtom(fourCC("moov"));
  movieHeader(out, movie, now);
  for (const auto& track : movie.tracks()) {
    size_t trak = out.beginAtom(fourCC("trak"));
    trackHeader(out, *track, now);
    editList(out, *track);
    trackReferences(out, *track);
    if (track->media()) mediaAtom(out, *track->media(), now, offset);
    out.endAtom(trak);
  }
  userData(out, movie);
  out.endAtom(moov);
  return out.take();
}

OSErr flattenMovieToFile(const Movie& movie, const std::string& target) {
  if (target.empty()) return paramErr;
  struct stat old {};
  if (stat(target.c_str(), &old) == 0 && S_ISDIR(old.st_mode)) return fileError(EISDIR);
  // Everything that allocates is done before the file exists: nothing after this can
  // throw and leave the temporary file behind.
  std::vector<uint8_t> head;
  OSErr err = fileHead(movie, head);
  if (err) return err;
  // A temporary name of its own beside the target: a file left by an earlier run, or
  // any other file, never stands in the way.
  lv::ReplaceFile replacement(target);
  if (replacement.tempPath().empty()) return fileError(errno);
  int fd = open(replacement.tempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return fileError(errno);
  err = writeMovie(fd, head, movie);
  if (close(fd) != 0 && err == noErr) err = fileError(errno);
  // The commit puts the data on disk before the rename makes it the movie, and a
  // replaced target keeps its permissions.
  if (err == noErr && !replacement.commit()) err = fileError(errno);
  return err;
}

}  // namespace qt
