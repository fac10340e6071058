// The panorama movie: a QTVR track (the VR world in its sample description, the node
// information as its one sample), a panorama track (the panorama sample), and the
// disabled image and hotspot tracks from the tile movies, tied together by track
// references, with the 'qtvr' controller type in the movie's user data.
#include <cstring>
#include <exception>
#include <string>

#include "panorama/qtvrangles.h"
#include "panorama/qtvrpano.h"
#include "panorama/qtvrsample.h"
#include "panorama/qtvrtiles.h"
#include "platform/quicktime/qtmoviefile.h"

using qt::fourCC;
using qt::OSErr;

namespace {

constexpr uint32_t kVRTimeScale = 3600;
constexpr int64_t kNodeDuration = 7200;
constexpr int kTiles = 6;
constexpr qt::FourCC kQTVRType = fourCC("qtvr");
constexpr qt::FourCC kPanoType = fourCC("pano");

struct CopiedTrack {
  qt::Track* track = nullptr;
  int32_t width = 0, height = 0;
};

// Sample-description entries: the common 16-byte header (size, format, six reserved
// bytes, data reference 1), then the format's own data.
std::vector<uint8_t> sampleDescription(qt::FourCC format, const std::vector<uint8_t>& data) {
  qt::ByteWriter out;
  out.u32(static_cast<uint32_t>(16 + data.size()));
  out.fourcc(format);
  out.u32(0);
  out.u16(0);
  out.u16(1);
  out.bytes(data);
  return out.take();
}

// Adds the container as the media's one sample and plays it over the node's duration.
OSErr addNodeSample(qt::Track& track, qt::Media& media, const std::vector<uint8_t>& description,
                    const qt::AtomContainer& sample) {
  std::vector<uint8_t> data = sample.bytes();
  OSErr err = media.addSample(data.data(), data.size(), kNodeDuration, media.addSampleDescription(description));
  return err ? err : track.insertMedia(0, 0, kNodeDuration, 1.0);
}

// The source's first video track as a disabled track of the movie, stretched over
// the node's duration.
OSErr copyImageTrack(qt::Movie& source, qt::Movie& movie, int64_t duration, CopiedTrack& copied) {
  qt::Track* from = source.indexedTrackOfType(1, fourCC("vide"));
  if (!from) return qt::paramErr;
  qt::Track* track = movie.newTrack(from->width(), from->height(), from->volume());
  if (!track) return qt::invalidTrack;
  OSErr err = track->copyFrom(*from);
  if (err) return err;
  track->setEnabled(false);
  if ((err = track->scaleSegment(0, track->duration(), duration))) return err;
  copied = {track, static_cast<int32_t>(from->width()), static_cast<int32_t>(from->height())};
  return qt::noErr;
}

OSErr addPanoTrack(qt::Movie& movie, qt::Movie& imageMovie, qt::Movie* hotspotMovie, qt::Track& vrTrack,
                   qt::Track& panoTrack, qt::Media& panoMedia, const VRPanoParams& params) {
  CopiedTrack image, hotspot;
  OSErr err = copyImageTrack(imageMovie, movie, kNodeDuration, image);
  if (err) return err;
  if (hotspotMovie && (err = copyImageTrack(*hotspotMovie, movie, kNodeDuration, hotspot))) return err;

  if (!vrTrack.addReference(panoTrack, kPanoType)) return qt::invalidTrack;
  uint32_t imageIndex = panoTrack.addReference(*image.track, fourCC("imgt"));
  uint32_t hotspotIndex = hotspot.track ? panoTrack.addReference(*hotspot.track, fourCC("hott")) : 0;
  if (!imageIndex || (hotspot.track && !hotspotIndex)) return qt::invalidTrack;

  bool cubic = params.cubic != 0;
  PanoSampleFields fields = panoSampleFields(cubic, image.width, image.height, params.coveredAngle,
                                             params.zoomFactor, imageIndex, hotspotIndex);
  qt::AtomContainer sample;
  if ((err = makePanoSample(fields, cubic, sample))) return err;
  return addNodeSample(panoTrack, panoMedia, sampleDescription(kPanoType, {}), sample);
}

OSErr writePanoMovie(const std::string& path, const VRPanoParams& params, uint32_t codecQuality) {
  if (path.empty()) return qt::paramErr;
  qt::Movie imageMovie, hotspotMovie;
  OSErr err = makeTileMovie(imageMovie, params.pixels, 3, params.width, params.height, kTiles, codecQuality);
  if (err) return err;
  // The hotspot track goes with the hotspot table: an index image alone has no use.
  bool hotspots = params.hotspotImage && params.hotspots;
  if (hotspots &&
      (err = makeTileMovie(hotspotMovie, params.hotspotImage, 1, params.width, params.height, kTiles, codecQuality)))
    return err;

  qt::Movie movie;
  qt::Track* vrTrack = movie.newTrack(params.viewWidth, params.viewHeight, 1.0);
  qt::Media* vrMedia = vrTrack ? vrTrack->newMedia(kQTVRType, kVRTimeScale) : nullptr;
  if (!vrMedia) return qt::paramErr;
  movie.setTimeScale(kVRTimeScale);

  qt::AtomContainer world, nodeInfo;
  if ((err = makeWorldAndNodeInfo(kPanoType, params.hotspots, world, nodeInfo))) return err;
  if ((err = addNodeSample(*vrTrack, *vrMedia, sampleDescription(kQTVRType, world.bytes()), nodeInfo))) return err;

  qt::Track* panoTrack = movie.newTrack(params.viewWidth, params.viewHeight, 0.0);
  qt::Media* panoMedia = panoTrack ? panoTrack->newMedia(kPanoType, kVRTimeScale) : nullptr;
  if (!panoMedia) return qt::paramErr;
  if ((err = addPanoTrack(movie, imageMovie, hotspots ? &hotspotMovie : nullptr, *vrTrack, *panoTrack, *panoMedia,
                          params)))
    return err;

  // The controller type tells a player to show the movie with the VR controller.
  qt::ByteWriter controller;
  controller.fourcc(kQTVRType);
  movie.setUserData(fourCC("ctyp"), controller.take());

  return qt::flattenMovieToFile(movie, path);
}

}  // namespace

int32_t VRPano_MakePano(VRPanoParams params) {
  if (!params.moviePath) return kVRPanoOk;
  try {
    return writePanoMovie(params.moviePath, params, vrCodecQuality(params.quality));
  } catch (...) {
    return kVRPanoException;
  }
}
