// The platform's media backend: the Windows Runtime media player, playback
// session, media source, playback item and adaptive stream, activated by
// class name. Methods are called through their slots in the runtime's
// published interface definitions (slot 0 to 5 belong to IUnknown and
// IInspectable); the tables below name the slots used. Handlers are the
// library's own delegate objects, whose interface ids are derived from the
// delegate's type signature as the runtime's type system does.
#include <windows.h>
#include <inspectable.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "src/core/platform/system_library.h"
#include "src/services/media/media_backend.h"
#include "src/services/winrt/foundation_slots.h"
#include "src/services/winrt/windows_runtime.h"

namespace mui {

namespace {

using winrt::Ref;

// ---- interface ids ----------------------------------------------------------------------------
constexpr GUID kIUriRuntimeClassFactory = {0x44a9796f, 0x723e, 0x4fdf, {0xa2, 0x18, 0x03, 0x3e, 0x75, 0xb0, 0xc0, 0x84}};
// The player class's default interface. Its id activates the player and also enters the signature
// of each delegate the player raises, so changing it would alter those delegate ids too.
constexpr GUID kIMediaPlayer = {0x381a83cb, 0x6fff, 0x499b, {0x8d, 0x64, 0x28, 0x85, 0xdf, 0xc1, 0x24, 0x9e}};
constexpr GUID kIMediaPlayer3 = {0xee0660da, 0x031b, 0x4feb, {0xbd, 0x9b, 0x92, 0xe0, 0xa0, 0xa8, 0xd2, 0x99}};
constexpr GUID kIMediaPlayer5 = {0xcfe537fd, 0xf86a, 0x4446, {0xbf, 0x4d, 0xc8, 0xe7, 0x92, 0xb7, 0xb4, 0xb3}};
constexpr GUID kIMediaPlayerSource2 = {0x82449b9f, 0x7322, 0x4c0b, {0xb0, 0x3b, 0x3e, 0x69, 0xa4, 0x82, 0x60, 0xc5}};
constexpr GUID kIMediaPlayerFailedEventArgs = {
    0x2744e9b9, 0xa7e3, 0x4f16, {0xba, 0xc4, 0x79, 0x14, 0xeb, 0xc0, 0x83, 0x01}};
// Used only in delegate signatures. The session pointer itself comes from IMediaPlayer3 and
// already is this interface, so nothing queries for it.
constexpr GUID kIMediaPlaybackSession = {0xc32b683d, 0x0407, 0x41ba, {0x89, 0x46, 0x8b, 0x34, 0x5a, 0x5a, 0x54, 0x35}};
constexpr GUID kIMediaPlaybackSession2 = {0xf8ba7c79, 0x1fc8, 0x4097, {0xad, 0x70, 0xc0, 0xfa, 0x18, 0xcc, 0x00, 0x50}};
constexpr GUID kIMediaPlaybackSource = {0xef9dc2bc, 0x9317, 0x4696, {0xb0, 0x51, 0x2b, 0xad, 0x64, 0x31, 0x77, 0xb5}};
constexpr GUID kIMediaPlaybackItem = {0x047097d2, 0xe4af, 0x48ab, {0xb2, 0x83, 0x69, 0x29, 0xe6, 0x74, 0xec, 0xe2}};
constexpr GUID kIMediaPlaybackItemFactory = {
    0x7133fce1, 0x1769, 0x4ff9, {0xa7, 0xc1, 0x38, 0xd2, 0xc4, 0xd4, 0x23, 0x60}};
// Serves twice: as the default interface in the source's delegate signature, and for the query
// that reaches the open-completed event.
constexpr GUID kIMediaSource2 = {0x2eb61048, 0x655f, 0x4c37, {0xb8, 0x13, 0xb4, 0xe4, 0x5d, 0xfa, 0x0a, 0xbe}};
constexpr GUID kIMediaSource4 = {0xbdafad57, 0x8eff, 0x4c63, {0x85, 0xa6, 0x84, 0xde, 0x0a, 0xe3, 0xe4, 0xf2}};
constexpr GUID kIMediaSourceStatics = {0xf77d6fa4, 0x4652, 0x410e, {0xb1, 0xd8, 0xe9, 0xa5, 0xe2, 0x45, 0xa4, 0x5c}};
constexpr GUID kIMediaSourceOpenOperationCompletedEventArgs = {
    0xfc682ceb, 0xe281, 0x477c, {0xa8, 0xe0, 0x1a, 0xcd, 0x65, 0x41, 0x14, 0xc8}};
constexpr GUID kIAdaptiveMediaSource = {0x4c7332ef, 0xd39f, 0x4396, {0xb4, 0xd9, 0x04, 0x39, 0x57, 0xa7, 0xc9, 0x64}};
constexpr GUID kIAdaptiveMediaSourceStatics = {
    0x50a6bd5d, 0x66ef, 0x4cd3, {0x95, 0x79, 0x9e, 0x66, 0x05, 0x07, 0xdc, 0x3f}};
constexpr GUID kIAdaptiveMediaSourceCreationResult = {
    0x4686b6b2, 0x800f, 0x4e31, {0x90, 0x93, 0x76, 0xd4, 0x78, 0x20, 0x13, 0xe7}};
constexpr GUID kIAdaptiveMediaSourceCreationResult2 = {
    0x1c3243bf, 0x1c44, 0x404b, {0xa2, 0x01, 0xdf, 0x45, 0xac, 0x78, 0x98, 0xe8}};
constexpr GUID kIDownloadBitrateChangedEventArgs = {
    0x670c0a44, 0xe04e, 0x4eff, {0x81, 0x6a, 0x17, 0x39, 0x9f, 0x78, 0xf4, 0xba}};
constexpr GUID kIPlaybackBitrateChangedEventArgs = {
    0x23a29f6d, 0x7dda, 0x4a51, {0x87, 0xa9, 0x6f, 0xa8, 0xc5, 0xb2, 0x92, 0xbe}};
// This first version of the arguments only names the type in the delegate signature. The handler
// reads its data from the second version, which carries the statistics.
constexpr GUID kIDownloadCompletedEventArgs = {
    0x19240dc3, 0x5b37, 0x4a1a, {0x89, 0x70, 0xd6, 0x21, 0xcb, 0x6c, 0xa8, 0x3b}};
constexpr GUID kIDownloadCompletedEventArgs2 = {
    0x704744c4, 0x964a, 0x40e4, {0xaf, 0x95, 0x91, 0x77, 0xdd, 0x6d, 0xfa, 0x00}};
constexpr GUID kIDownloadFailedEventArgs = {
    0x37739048, 0xf4ab, 0x40a4, {0xb1, 0x35, 0xc6, 0xdf, 0xd8, 0xbd, 0x7f, 0xf1}};
constexpr GUID kIDownloadFailedEventArgs2 = {
    0x70919568, 0x967c, 0x4986, {0x90, 0xc5, 0xc6, 0xfc, 0x4b, 0x31, 0xe2, 0xd8}};
constexpr GUID kIAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIClosable = {0x30d5a829, 0x7fa4, 0x4026, {0x83, 0xbb, 0xd7, 0x5b, 0xae, 0x4e, 0xa9, 0x9e}};
constexpr GUID kIDirect3DSurface = {0x0bf4a146, 0x13c1, 0x4694, {0xbe, 0xe3, 0x7a, 0xbf, 0x15, 0xea, 0xf5, 0x86}};

// ---- method slots ---------------------------------------------------------------------------------
namespace slot {
// The first method of an interface's own sits at 6, right after the six inherited ones.
constexpr int kCreateUri = 6;  // IUriRuntimeClassFactory
// IMediaPlayer
constexpr int kPutAutoPlay = 7, kGetIsMuted = 18, kPutIsMuted = 19, kGetVolume = 22, kPutVolume = 23;
// Each event takes two neighbouring slots, add then remove, which is why these run 25, 27, 29. The
// remove slots have no constants because no handler is ever unsubscribed singly.
constexpr int kAddMediaOpened = 25, kAddMediaEnded = 27, kAddMediaFailed = 29, kAddSeekCompleted = 39;
constexpr int kAddBufferingStarted = 41, kAddBufferingEnded = 43, kPlay = 45, kPause = 46;
// IMediaPlayer3
constexpr int kGetCommandManager = 17, kGetPlaybackSession = 24;
// IMediaPlaybackCommandManager
constexpr int kPutCommandManagerIsEnabled = 7;
// IMediaPlayer5
constexpr int kAddVideoFrameAvailable = 6, kPutIsVideoFrameServerEnabled = 9, kCopyFrameToVideoSurface = 10;
constexpr int kPutSource = 7;  // IMediaPlayerSource2
// IMediaPlayerFailedEventArgs
constexpr int kGetError = 6, kGetExtendedErrorCode = 7;
// IMediaPlaybackSession
constexpr int kAddPlaybackStateChanged = 6, kAddBufferingProgressChanged = 16, kAddDownloadProgressChanged = 18;
constexpr int kAddNaturalDurationChanged = 20, kAddPositionChanged = 22, kGetNaturalDuration = 27;
constexpr int kGetPosition = 28, kPutPosition = 29, kGetPlaybackState = 30;
constexpr int kGetNaturalVideoHeight = 38, kGetNaturalVideoWidth = 39;
// IMediaPlaybackSession2
constexpr int kAddBufferedRangesChanged = 6, kAddSeekableRangesChanged = 10;
constexpr int kGetBufferedRanges = 17, kGetSeekableRanges = 19;
// IVectorView
constexpr int kVectorGetAt = winrt::kVectorViewGetAt, kVectorSize = winrt::kVectorViewGetSize;
// IMediaSourceStatics
constexpr int kCreateFromAdaptiveMediaSource = 6, kCreateFromUri = 13;
constexpr int kAddOpenOperationCompleted = 6;  // IMediaSource2
// Several constants share the value 6 but belong to different interfaces. A slot has meaning only
// together with a pointer to its own interface; on another one it would call an unrelated method.
constexpr int kGetAdaptiveMediaSource = 6;     // IMediaSource4
constexpr int kGetSourceError = 6;             // IMediaSourceOpenOperationCompletedEventArgs
constexpr int kGetSourceExtendedError = 6;     // IMediaSourceError
constexpr int kCreateItem = 6;                 // IMediaPlaybackItemFactory
constexpr int kGetAudioTracks = 13, kGetVideoTracks = 14;  // IMediaPlaybackItem
// IAdaptiveMediaSource
constexpr int kGetIsLive = 6, kGetCurrentDownloadBitrate = 11, kGetCurrentPlaybackBitrate = 12;
constexpr int kAddDownloadBitrateChanged = 22, kAddPlaybackBitrateChanged = 24;
constexpr int kAddDownloadCompleted = 28, kAddDownloadFailed = 30;
constexpr int kCreateFromUriAsync = 7;  // IAdaptiveMediaSourceStatics
// Both kinds of bitrate arguments keep the new value in the same slot, so one constant and one
// reader serve both events.
constexpr int kGetBitrateNewValue = 7;  // both bitrate-changed arguments
constexpr int kGetCompletedStatistics = 7, kGetFailedExtendedError = 7, kGetFailedStatistics = 8;
constexpr int kGetContentBytesReceivedCount = 6;  // IAdaptiveMediaSourceDownloadStatistics
constexpr int kGetCreationStatus = 6, kGetCreationMediaSource = 7;  // IAdaptiveMediaSourceCreationResult
constexpr int kGetCreationExtendedError = 6;  // IAdaptiveMediaSourceCreationResult2
constexpr int kPutCompleted = winrt::kAsyncOperationPutCompleted;  // IAsyncOperation
constexpr int kGetResults = winrt::kAsyncOperationGetResults;
constexpr int kGetErrorCode = winrt::kAsyncInfoGetErrorCode, kCancel = winrt::kAsyncInfoCancel;  // IAsyncInfo
constexpr int kClose = winrt::kClosableClose;                                                  // IClosable
}  // namespace slot

// Calls the method in `index` of the object's table.
template <class... Args>
HRESULT call(void* object, int index, Args... args) {
  // The method's type is built from the arguments exactly as passed, and nothing checks it against
  // the real method. Callers must therefore pass the exact ABI types: boolean{0} rather than
  // false, a UINT32 pointer for a 32-bit result, a double for the volume. A null object answers
  // E_POINTER, which lets callers chain calls without testing each pointer.
  if (object == nullptr) return E_POINTER;
  using Method = HRESULT(STDMETHODCALLTYPE*)(void*, Args...);
  // A COM object begins with the pointer to its method table. The object itself goes in as the
  // hidden first parameter.
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<Method>(table[index])(object, args...);
}

// On success `out` owns a counted reference to the other interface, so the pointer it was queried
// from may be released first.
template <class T = IInspectable>
HRESULT query(IUnknown* object, const GUID& iid, Ref<T>& out) {
  if (object == nullptr) return E_POINTER;
  return object->QueryInterface(iid, out.put_void());
}

// ---- delegate ids -------------------------------------------------------------------------------------
std::string runtime_class(const char* name, const GUID& default_interface) {
  // Builds the signature of a runtime class: its full name and the id of its default interface.
  // Both parts enter the hash of the delegate id, so the name must match the runtime's spelling to
  // the letter.
  return std::string("rc(") + name + ";" + winrt::guid_text(default_interface) + ")";
}
// Signature of a plain object, used for events whose arguments carry no type of their own.
constexpr char kObject[] = "cinterface(IInspectable)";

// Combines the generic handler's id with the signatures of sender and arguments, in that order.
// Swapping them or changing one character gives a different interface id, which the runtime would
// not recognise as the handler it asks for.
GUID typed_handler(const std::string& sender, const std::string& args) {
  return winrt::parameterized_iid("pinterface({9de1c534-6ae1-11e0-84e1-18a905bcc53f};" + sender + ";" + args + ")");
}

// One id per pair of sender and argument types, not per event. player_object serves the player's
// six events without typed arguments, and session_object the seven of the playback session.
struct DelegateIds {
  GUID player_object;
  GUID player_failed;
  GUID session_object;
  GUID source_opened;
  GUID download_bitrate;
  GUID playback_bitrate;
  GUID download_completed;
  GUID download_failed;
  GUID probe_completed;
};

// Worked out on first use and then shared. The initialisation of a local static is thread safe, so
// the first calls may come from several threads at once.
const DelegateIds& delegate_ids() {
  static const DelegateIds ids = [] {
    const std::string player = runtime_class("Windows.Media.Playback.MediaPlayer", kIMediaPlayer);
    const std::string session = runtime_class("Windows.Media.Playback.MediaPlaybackSession", kIMediaPlaybackSession);
    const std::string adaptive =
        runtime_class("Windows.Media.Streaming.Adaptive.AdaptiveMediaSource", kIAdaptiveMediaSource);
    const std::string prefix = "Windows.Media.Streaming.Adaptive.AdaptiveMediaSource";
    DelegateIds d;
    d.player_object = typed_handler(player, kObject);
    d.player_failed = typed_handler(
        player, runtime_class("Windows.Media.Playback.MediaPlayerFailedEventArgs", kIMediaPlayerFailedEventArgs));
    d.session_object = typed_handler(session, kObject);
    d.source_opened = typed_handler(runtime_class("Windows.Media.Core.MediaSource", kIMediaSource2),
                                    runtime_class("Windows.Media.Core.MediaSourceOpenOperationCompletedEventArgs",
                                                  kIMediaSourceOpenOperationCompletedEventArgs));
    d.download_bitrate = typed_handler(
        adaptive, runtime_class((prefix + "DownloadBitrateChangedEventArgs").c_str(), kIDownloadBitrateChangedEventArgs));
    d.playback_bitrate = typed_handler(
        adaptive, runtime_class((prefix + "PlaybackBitrateChangedEventArgs").c_str(), kIPlaybackBitrateChangedEventArgs));
    d.download_completed = typed_handler(
        adaptive, runtime_class((prefix + "DownloadCompletedEventArgs").c_str(), kIDownloadCompletedEventArgs));
    d.download_failed = typed_handler(
        adaptive, runtime_class((prefix + "DownloadFailedEventArgs").c_str(), kIDownloadFailedEventArgs));
    // An operation's completion handler is a different generic type: its signature holds only the
    // result class and names no sender.
    d.probe_completed = winrt::parameterized_iid(
        "pinterface({fcdcf02c-e5d8-4478-915a-4d90b74b83a5};" +
        runtime_class((prefix + "CreationResult").c_str(), kIAdaptiveMediaSourceCreationResult) + ")");
    return d;
  }();
  return ids;
}

// A runtime event handler that passes (sender, arguments) to a function.
// Exceptions never reach the runtime.
template <class Work>
class EventHandler final : public winrt::Delegate {
 public:
  // The handler owns the function, and the function owns the shared MediaRuntimeEvents. The
  // runtime's reference to the handler thus keeps the events object alive, but not the session,
  // which that object holds only weakly.
  EventHandler(const GUID& iid, Work work) : winrt::Delegate(iid), work_(std::move(work)) {}
  // Sender and arguments are borrowed for the length of the call. A function that wants to keep
  // either one has to take its own reference.
  HRESULT STDMETHODCALLTYPE Invoke(void* sender, void* args) override {
    try {
      work_(static_cast<IInspectable*>(sender), static_cast<IInspectable*>(args));
    } catch (...) {
    }
    return S_OK;
  }

 private:
  Work work_;
};

// Subscribes a handler through the `add_` method in `index`; the token is
// dropped (the handlers stay until the object is closed).
template <class Work>
HRESULT subscribe(void* object, int index, const GUID& iid, Work work) {
  auto* handler = new (std::nothrow) EventHandler<Work>(iid, std::move(work));
  if (handler == nullptr) return E_OUTOFMEMORY;
  int64_t token = 0;
  // The runtime takes its own reference when the add method succeeds. The local one is dropped in
  // both cases, so a handler that was refused is destroyed right here. The token must still be
  // passed, since the method writes to it.
  const HRESULT hr = call(object, index, static_cast<IUnknown*>(handler), &token);
  handler->Release();
  return hr;
}

bool read_vector_size(IInspectable* vector, uint32_t* size) {
  *size = 0;
  // A missing vector or a failed call leaves the size at 0 and answers false, so a caller can tell
  // an empty list from an unreadable one.
  return vector != nullptr && SUCCEEDED(call(vector, slot::kVectorSize, size));
}

// ---- ports ------------------------------------------------------------------------------------------

class WinRtUri final : public MediaUriPort {
 public:
  // The backend reaches this member through an unchecked static_cast from the port type. Ports
  // passed to the backend must therefore have been made by it; the same holds for sources, items,
  // adaptive streams and surfaces.
  Ref<IInspectable> uri;
};

class WinRtFrameSurface final : public MediaFrameSurfacePort {
 public:
  Ref<IInspectable> surface;  // IDirect3DSurface
};

class WinRtAdaptive final : public AdaptiveSourcePort {
 public:
  Ref<IInspectable> adaptive;  // IAdaptiveMediaSource

  // Reads everything into locals first, so the caller's values stay untouched unless all three
  // calls succeed. The runtime reports bitrates in 32 bits; the port widens them to 64.
  HRESULT read_info(bool* live, uint64_t* download_bitrate, uint64_t* playback_bitrate) override {
    boolean is_live = 0;
    UINT32 download = 0;
    UINT32 playback = 0;
    HRESULT hr = call(adaptive.get(), slot::kGetIsLive, &is_live);
    if (SUCCEEDED(hr)) hr = call(adaptive.get(), slot::kGetCurrentDownloadBitrate, &download);
    if (SUCCEEDED(hr)) hr = call(adaptive.get(), slot::kGetCurrentPlaybackBitrate, &playback);
    if (FAILED(hr)) return hr;
    *live = is_live != 0;
    *download_bitrate = download;
    *playback_bitrate = playback;
    return S_OK;
  }

  // Adds the four handlers one after another and stops at the first failure. Handlers added before
  // it stay subscribed, because no token is kept to remove them.
  HRESULT subscribe(const std::shared_ptr<MediaRuntimeEvents>& events) override {
    const DelegateIds& ids = delegate_ids();
    auto bitrate = [](IInspectable* args) {
      UINT32 value = 0;
      // The result is ignored on purpose: when the value cannot be read, the event is still passed
      // on with a bitrate of 0.
      call(args, slot::kGetBitrateNewValue, &value);
      return uint64_t{value};
    };
    HRESULT hr = mui::subscribe(adaptive.get(), slot::kAddDownloadBitrateChanged, ids.download_bitrate,
                                [events, bitrate](IInspectable*, IInspectable* args) {
                                  events->download_bitrate_changed(bitrate(args));
                                });
    if (SUCCEEDED(hr)) {
      hr = mui::subscribe(adaptive.get(), slot::kAddPlaybackBitrateChanged, ids.playback_bitrate,
                          [events, bitrate](IInspectable*, IInspectable* args) {
                            events->playback_bitrate_changed(bitrate(args));
                          });
    }
    if (SUCCEEDED(hr)) {
      hr = mui::subscribe(adaptive.get(), slot::kAddDownloadCompleted, ids.download_completed,
                          [events](IInspectable*, IInspectable* args) {
                            Ref<IInspectable> second;
                            Ref<IInspectable> statistics;
                            UINT64 bytes = 0;
                            // The byte count lies three steps away: second version of the
                            // arguments, statistics, counter. The statistics call may succeed and
                            // still return nothing, hence the separate test. If a step fails, the
                            // download is reported as completed without statistics and with 0
                            // bytes.
                            const bool has = SUCCEEDED(query(args, kIDownloadCompletedEventArgs2, second)) &&
                                             SUCCEEDED(call(second.get(), slot::kGetCompletedStatistics,
                                                            statistics.put())) &&
                                             statistics &&
                                             SUCCEEDED(call(statistics.get(), slot::kGetContentBytesReceivedCount,
                                                            &bytes));
                            events->adaptive_download_completed(has, bytes);
                          });
    }
    if (SUCCEEDED(hr)) {
      hr = mui::subscribe(adaptive.get(), slot::kAddDownloadFailed, ids.download_failed,
                          [events](IInspectable*, IInspectable* args) {
                            Ref<IInspectable> second;
                            Ref<IInspectable> statistics;
                            UINT64 bytes = 0;
                            INT32 error = 0;
                            bool has = false;
                            // The error is read apart from the statistics, so a failure without
                            // statistics still delivers its code. If the second interface is
                            // missing, the event goes out with error 0 and no byte count.
                            if (SUCCEEDED(query(args, kIDownloadFailedEventArgs2, second))) {
                              call(second.get(), slot::kGetFailedExtendedError, &error);
                              has = SUCCEEDED(call(second.get(), slot::kGetFailedStatistics, statistics.put())) &&
                                    statistics &&
                                    SUCCEEDED(call(statistics.get(), slot::kGetContentBytesReceivedCount, &bytes));
                            }
                            events->adaptive_download_failed(has, bytes, error);
                          });
    }
    return hr;
  }
};

class WinRtSource final : public MediaSourcePort {
 public:
  Ref<IInspectable> source;  // MediaSource (its default interface)

  HRESULT subscribe_open_completed(const std::shared_ptr<MediaRuntimeEvents>& events) override {
    Ref<IInspectable> second;
    HRESULT hr = query(source.get(), kIMediaSource2, second);
    if (FAILED(hr)) return hr;
    return mui::subscribe(second.get(), slot::kAddOpenOperationCompleted, delegate_ids().source_opened,
                          [events](IInspectable*, IInspectable* args) {
                            Ref<IInspectable> error;
                            INT32 code = 0;
                            // A source that opened properly has no error object, so the call
                            // succeeds with an empty pointer and the code stays 0, which
                            // source_opened() takes as success.
                            if (SUCCEEDED(call(args, slot::kGetSourceError, error.put())) && error) {
                              call(error.get(), slot::kGetSourceExtendedError, &code);
                            }
                            events->source_opened(code);
                          });
  }

  // A source that is not adaptive answers S_OK with an empty `out`, so the caller has to test the
  // pointer as well as the result. The session passes an empty one on to attach_adaptive(), which
  // ignores it.
  HRESULT adaptive_source(std::shared_ptr<AdaptiveSourcePort>* out) override {
    out->reset();
    Ref<IInspectable> fourth;
    HRESULT hr = query(source.get(), kIMediaSource4, fourth);
    if (FAILED(hr)) return hr;
    auto port = std::make_shared<WinRtAdaptive>();
    hr = call(fourth.get(), slot::kGetAdaptiveMediaSource, port->adaptive.put());
    if (FAILED(hr)) return hr;
    if (port->adaptive) *out = std::move(port);
    return S_OK;
  }
};

class WinRtItem final : public MediaItemPort {
 public:
  Ref<IInspectable> item;  // IMediaPlaybackItem

  // Both counts have to be readable for the call to succeed. The video vector is not asked for its
  // size once the audio size has failed, so on a failure the two outputs should not be used.
  HRESULT track_counts(uint32_t* audio, uint32_t* video) override {
    Ref<IInspectable> audio_tracks;
    Ref<IInspectable> video_tracks;
    HRESULT hr = call(item.get(), slot::kGetAudioTracks, audio_tracks.put());
    if (SUCCEEDED(hr)) hr = call(item.get(), slot::kGetVideoTracks, video_tracks.put());
    if (FAILED(hr)) return hr;
    if (!read_vector_size(audio_tracks.get(), audio) || !read_vector_size(video_tracks.get(), video)) return E_FAIL;
    return S_OK;
  }
};

class WinRtProbe final : public AdaptiveProbePort {
 public:
  Ref<IInspectable> operation;  // IAsyncOperation<AdaptiveMediaSourceCreationResult>

  // Only requests the cancellation. The completion handler may still run afterwards, with the
  // cancelled status or even with a finished result.
  void cancel() override {
    Ref<IInspectable> info;
    if (SUCCEEDED(query(operation.get(), kIAsyncInfo, info))) call(info.get(), slot::kCancel);
  }
};

// Shared by the buffered and the seekable ranges; the index picks the getter in the session's
// second interface. `out` is emptied first, but a failure halfway leaves the ranges read so far in
// it, so it counts only with a successful result.
HRESULT read_ranges(IInspectable* session, int index, std::vector<MediaTimeRange>* out) {
  out->clear();
  Ref<IInspectable> second;
  HRESULT hr = query(session, kIMediaPlaybackSession2, second);
  if (FAILED(hr)) return hr;
  Ref<IInspectable> ranges;
  if (FAILED(hr = call(second.get(), index, ranges.put()))) return hr;
  uint32_t size = 0;
  if (!read_vector_size(ranges.get(), &size)) return E_FAIL;
  for (uint32_t i = 0; i < size; ++i) {
    // GetAt writes the runtime's own structure straight into this variable, so MediaTimeRange must
    // keep the same layout and size.
    MediaTimeRange range;
    if (FAILED(hr = call(ranges.get(), slot::kVectorGetAt, i, &range))) return hr;
    out->push_back(range);
  }
  return S_OK;
}

class WinRtPlayer final : public MediaPlayerPort {
 public:
  Ref<IInspectable> player;   // IMediaPlayer
  // Stays empty until subscribe() fetches it. Before that, the position, duration, state, size and
  // range methods answer E_POINTER through call() and query().
  Ref<IInspectable> session;  // IMediaPlaybackSession

  HRESULT configure(double volume, bool muted) override {
    // With automatic play off, setting a source starts nothing by itself; playback begins only
    // with play().
    HRESULT hr = call(player.get(), slot::kPutAutoPlay, boolean{0});
    if (SUCCEEDED(hr)) hr = call(player.get(), slot::kPutVolume, volume);
    if (SUCCEEDED(hr)) hr = call(player.get(), slot::kPutIsMuted, static_cast<boolean>(muted ? 1 : 0));
    Ref<IInspectable> fifth;
    if (SUCCEEDED(hr)) hr = query(player.get(), kIMediaPlayer5, fifth);
    // In frame server mode the player draws no video itself. It announces each frame, and the
    // frame has to be fetched with copy_frame_to_surface().
    if (SUCCEEDED(hr)) hr = call(fifth.get(), slot::kPutIsVideoFrameServerEnabled, boolean{1});
    return hr;
  }

  HRESULT disable_system_controls() override {
    Ref<IInspectable> third;
    Ref<IInspectable> manager;
    HRESULT hr = query(player.get(), kIMediaPlayer3, third);
    // The command manager links the player to the system's media controls; switching it off ends
    // that link for this player only.
    if (SUCCEEDED(hr)) hr = call(third.get(), slot::kGetCommandManager, manager.put());
    if (SUCCEEDED(hr)) hr = call(manager.get(), slot::kPutCommandManagerIsEnabled, boolean{0});
    return hr;
  }

  // Fetches the playback session and adds fourteen handlers, seven on the player and seven on the
  // session. The first failure stops the chain and is returned, while handlers added so far stay
  // until the player is closed.
  HRESULT subscribe(const std::shared_ptr<MediaRuntimeEvents>& events) override {
    const DelegateIds& ids = delegate_ids();
    Ref<IInspectable> third;
    HRESULT hr = query(player.get(), kIMediaPlayer3, third);
    if (SUCCEEDED(hr)) hr = call(third.get(), slot::kGetPlaybackSession, session.put());
    if (FAILED(hr)) return hr;
    if (!session) return E_FAIL;
    // Wraps an event without useful arguments. The outer function captures by reference and lives
    // only during this call; the inner one is stored by the runtime and therefore copies `events`
    // and the method pointer.
    auto simple = [&](IInspectable* object, int index, const GUID& iid, void (MediaRuntimeEvents::*method)()) {
      return mui::subscribe(object, index, iid,
                            [events, method](IInspectable*, IInspectable*) { ((*events).*method)(); });
    };
    IInspectable* p = player.get();
    hr = simple(p, slot::kAddMediaOpened, ids.player_object, &MediaRuntimeEvents::media_opened);
    if (SUCCEEDED(hr)) hr = simple(p, slot::kAddMediaEnded, ids.player_object, &MediaRuntimeEvents::media_ended);
    if (SUCCEEDED(hr)) {
      hr = mui::subscribe(p, slot::kAddMediaFailed, ids.player_failed, [events](IInspectable*, IInspectable* args) {
        INT32 error = 0;
        INT32 extended = 0;
        // Both values must be readable. Otherwise `read` is false and the session queues a generic
        // failure instead of half of the information.
        const bool read = SUCCEEDED(call(args, slot::kGetError, &error)) &&
                          SUCCEEDED(call(args, slot::kGetExtendedErrorCode, &extended));
        events->media_failed(read, error, extended);
      });
    }
    if (SUCCEEDED(hr)) hr = simple(p, slot::kAddSeekCompleted, ids.player_object, &MediaRuntimeEvents::seek_completed);
    if (SUCCEEDED(hr)) {
      hr = simple(p, slot::kAddBufferingStarted, ids.player_object, &MediaRuntimeEvents::buffering_started);
    }
    if (SUCCEEDED(hr)) hr = simple(p, slot::kAddBufferingEnded, ids.player_object, &MediaRuntimeEvents::buffering_ended);
    Ref<IInspectable> fifth;
    // The frame event sits on the player's fifth interface. That pointer may go after subscribing,
    // because the handler belongs to the player object, not to one of its interfaces.
    if (SUCCEEDED(hr)) hr = query(p, kIMediaPlayer5, fifth);
    if (SUCCEEDED(hr)) {
      hr = simple(fifth.get(), slot::kAddVideoFrameAvailable, ids.player_object,
                  &MediaRuntimeEvents::video_frame_available);
    }
    IInspectable* s = session.get();
    if (SUCCEEDED(hr)) {
      hr = mui::subscribe(s, slot::kAddPlaybackStateChanged, ids.session_object,
                          [events](IInspectable* sender, IInspectable*) {
                            // The event carries no state, so it is read from the sender. Under
                            // quick changes this is the state at the time of the call, not
                            // necessarily the one that raised the event.
                            INT32 state = 0;
                            const bool read = SUCCEEDED(call(sender, slot::kGetPlaybackState, &state));
                            events->playback_state_changed(read, static_cast<RuntimePlaybackState>(state));
                          });
    }
    if (SUCCEEDED(hr)) {
      hr = simple(s, slot::kAddPositionChanged, ids.session_object, &MediaRuntimeEvents::position_changed);
    }
    if (SUCCEEDED(hr)) {
      hr = simple(s, slot::kAddNaturalDurationChanged, ids.session_object,
                  &MediaRuntimeEvents::natural_duration_changed);
    }
    if (SUCCEEDED(hr)) {
      hr = simple(s, slot::kAddBufferingProgressChanged, ids.session_object,
                  &MediaRuntimeEvents::buffering_progress_changed);
    }
    if (SUCCEEDED(hr)) {
      hr = simple(s, slot::kAddDownloadProgressChanged, ids.session_object,
                  &MediaRuntimeEvents::download_progress_changed);
    }
    Ref<IInspectable> second;
    // The two range events were added in a later interface of the session, so they need a query of
    // their own.
    if (SUCCEEDED(hr)) hr = query(s, kIMediaPlaybackSession2, second);
    if (SUCCEEDED(hr)) {
      hr = simple(second.get(), slot::kAddBufferedRangesChanged, ids.session_object,
                  &MediaRuntimeEvents::buffered_ranges_changed);
    }
    if (SUCCEEDED(hr)) {
      hr = simple(second.get(), slot::kAddSeekableRangesChanged, ids.session_object,
                  &MediaRuntimeEvents::seekable_ranges_changed);
    }
    return hr;
  }

  HRESULT set_source(MediaItemPort& item) override {
    Ref<IInspectable> source;
    Ref<IInspectable> playback_source;
    HRESULT hr = query(player.get(), kIMediaPlayerSource2, source);
    // The player accepts anything that offers the general playback source interface, so the item
    // is passed through that one rather than its own.
    if (SUCCEEDED(hr)) hr = query(static_cast<WinRtItem&>(item).item.get(), kIMediaPlaybackSource, playback_source);
    if (SUCCEEDED(hr)) hr = call(source.get(), slot::kPutSource, playback_source.get());
    return hr;
  }
  HRESULT play() override { return call(player.get(), slot::kPlay); }
  HRESULT pause() override { return call(player.get(), slot::kPause); }
  HRESULT set_volume(double value) override { return call(player.get(), slot::kPutVolume, value); }
  HRESULT volume(double* out) override { return call(player.get(), slot::kGetVolume, out); }
  HRESULT set_muted(bool value) override {
    return call(player.get(), slot::kPutIsMuted, static_cast<boolean>(value ? 1 : 0));
  }
  // When the call fails, `out` is set to false, so the result has to be checked before an unmuted
  // answer is believed.
  HRESULT muted(bool* out) override {
    boolean value = 0;
    const HRESULT hr = call(player.get(), slot::kGetIsMuted, &value);
    *out = value != 0;
    return hr;
  }
  // Times are 64-bit counts of 100 nanoseconds, so one second is 10000000. The runtime's time span
  // holds just this number, which is why a plain int64_t can stand in for it.
  HRESULT position(int64_t* ticks) override { return call(session.get(), slot::kGetPosition, ticks); }
  HRESULT set_position(int64_t ticks) override { return call(session.get(), slot::kPutPosition, ticks); }
  HRESULT natural_duration(int64_t* ticks) override { return call(session.get(), slot::kGetNaturalDuration, ticks); }
  HRESULT playback_state(RuntimePlaybackState* out) override {
    INT32 state = 0;
    const HRESULT hr = call(session.get(), slot::kGetPlaybackState, &state);
    *out = static_cast<RuntimePlaybackState>(state);
    return hr;
  }
  // A dimension that could not be read comes back as 0 together with the failing result. If only
  // the height fails, the width is still the real one.
  HRESULT natural_video_size(uint32_t* width, uint32_t* height) override {
    UINT32 w = 0;
    UINT32 h = 0;
    HRESULT hr = call(session.get(), slot::kGetNaturalVideoWidth, &w);
    if (SUCCEEDED(hr)) hr = call(session.get(), slot::kGetNaturalVideoHeight, &h);
    *width = w;
    *height = h;
    return hr;
  }
  HRESULT buffered_ranges(std::vector<MediaTimeRange>* out) override {
    return read_ranges(session.get(), slot::kGetBufferedRanges, out);
  }
  HRESULT seekable_ranges(std::vector<MediaTimeRange>* out) override {
    return read_ranges(session.get(), slot::kGetSeekableRanges, out);
  }
  HRESULT copy_frame_to_surface(MediaFrameSurfacePort& surface) override {
    Ref<IInspectable> fifth;
    HRESULT hr = query(player.get(), kIMediaPlayer5, fifth);
    if (SUCCEEDED(hr)) {
      hr = call(fifth.get(), slot::kCopyFrameToVideoSurface, static_cast<WinRtFrameSurface&>(surface).surface.get());
    }
    return hr;
  }
  // Closing frees the player's resources at once, whoever still holds a reference to it. The
  // reference in `player` remains valid memory, but later calls on it can be expected to fail.
  void close() override {
    Ref<IInspectable> closable;
    if (SUCCEEDED(query(player.get(), kIClosable, closable))) call(closable.get(), slot::kClose);
  }
};

// Completion of the adaptive probe: (operation, status).
class ProbeCompletion final : public winrt::Delegate {
 public:
  explicit ProbeCompletion(AdaptiveProbeDone done)
      : winrt::Delegate(delegate_ids().probe_completed), done_(std::move(done)) {}
  // The base class passes both parameters as pointers, while the runtime passes the status as a
  // 32-bit enumeration. The cast keeps the low 32 bits, since the upper half of the register is
  // not defined for such an argument.
  HRESULT STDMETHODCALLTYPE Invoke(void* operation, void* status_value) override {
    try {
      // AsyncStatus: 1 completed, 2 cancelled, 3 error.
      const auto status = static_cast<int32_t>(reinterpret_cast<intptr_t>(status_value));
      auto* op = static_cast<IInspectable*>(operation);
      std::shared_ptr<WinRtAdaptive> adaptive;
      INT32 error = 0;
      if (status == 1) {
        Ref<IInspectable> result;
        // Starts at -1 because 0 means success: a status that could not be read must not pass for
        // a created stream.
        INT32 result_status = -1;
        if (SUCCEEDED(call(op, slot::kGetResults, result.put())) && result &&
            SUCCEEDED(call(result.get(), slot::kGetCreationStatus, &result_status)) && result_status == 0) {
          adaptive = std::make_shared<WinRtAdaptive>();
          if (FAILED(call(result.get(), slot::kGetCreationMediaSource, adaptive->adaptive.put())) ||
              !adaptive->adaptive) {
            // A result that claims success but has no stream counts as none, so the session falls
            // back to the plain address.
            adaptive.reset();
          }
        } else if (result) {
          // The operation itself completed, but the stream was not created, as happens when the
          // address is no adaptive manifest. The reason is in the result's second interface; if
          // that cannot be read, the error stays 0.
          Ref<IInspectable> second;
          if (SUCCEEDED(query(result.get(), kIAdaptiveMediaSourceCreationResult2, second))) {
            call(second.get(), slot::kGetCreationExtendedError, &error);
          }
        }
      } else if (status == 3) {
        // Here the operation itself failed, so there is no result to ask and the code comes from
        // the operation's general information.
        Ref<IInspectable> info;
        if (SUCCEEDED(query(op, kIAsyncInfo, info))) call(info.get(), slot::kGetErrorCode, &error);
      }
      // Reached for each status. A cancelled operation skips both branches above and reports no
      // stream and error 0.
      done_(std::move(adaptive), error);
    } catch (...) {
    }
    return S_OK;
  }

 private:
  AdaptiveProbeDone done_;
};

class WindowsRuntimeMediaBackend final : public MediaBackend {
 public:
  HRESULT create_player(std::shared_ptr<MediaPlayerPort>* out) override {
    auto port = std::make_shared<WinRtPlayer>();
    // The activated object is written straight into the port, and `out` is set only on success.
    // The other create methods keep to the same rule, so on failure the caller's pointer is
    // unchanged.
    const HRESULT hr =
        winrt::activate_instance(L"Windows.Media.Playback.MediaPlayer", kIMediaPlayer, port->player.put_void());
    if (SUCCEEDED(hr)) *out = std::move(port);
    return hr;
  }

  HRESULT create_uri(const std::wstring& text, std::shared_ptr<MediaUriPort>* out) override {
    Ref<IInspectable> factory;
    HRESULT hr = factory_of(L"Windows.Foundation.Uri", kIUriRuntimeClassFactory, factory);
    if (FAILED(hr)) return hr;
    // The string object must outlive the call below, which only borrows its handle.
    winrt::HString string(text);
    if (FAILED(string.status())) return string.status();
    auto port = std::make_shared<WinRtUri>();
    hr = call(factory.get(), slot::kCreateUri, string.get(), port->uri.put());
    if (SUCCEEDED(hr)) *out = std::move(port);
    return hr;
  }

  HRESULT create_source_from_uri(MediaUriPort& uri, std::shared_ptr<MediaSourcePort>* out) override {
    Ref<IInspectable> statics;
    HRESULT hr = factory_of(L"Windows.Media.Core.MediaSource", kIMediaSourceStatics, statics);
    if (FAILED(hr)) return hr;
    auto port = std::make_shared<WinRtSource>();
    hr = call(statics.get(), slot::kCreateFromUri, static_cast<WinRtUri&>(uri).uri.get(), port->source.put());
    if (SUCCEEDED(hr)) *out = std::move(port);
    return hr;
  }

  HRESULT create_source_from_adaptive(AdaptiveSourcePort& adaptive, std::shared_ptr<MediaSourcePort>* out) override {
    Ref<IInspectable> statics;
    HRESULT hr = factory_of(L"Windows.Media.Core.MediaSource", kIMediaSourceStatics, statics);
    if (FAILED(hr)) return hr;
    auto port = std::make_shared<WinRtSource>();
    // Wraps an existing adaptive stream in a media source. The port passed in keeps its own
    // reference, so the session can go on subscribing to the stream and reading it.
    hr = call(statics.get(), slot::kCreateFromAdaptiveMediaSource,
              static_cast<WinRtAdaptive&>(adaptive).adaptive.get(), port->source.put());
    if (SUCCEEDED(hr)) *out = std::move(port);
    return hr;
  }

  HRESULT create_item(MediaSourcePort& source, std::shared_ptr<MediaItemPort>* out) override {
    Ref<IInspectable> factory;
    HRESULT hr = factory_of(L"Windows.Media.Playback.MediaPlaybackItem", kIMediaPlaybackItemFactory, factory);
    if (FAILED(hr)) return hr;
    auto port = std::make_shared<WinRtItem>();
    // The player takes items rather than bare sources here, because the item is what exposes the
    // audio and video tracks.
    hr = call(factory.get(), slot::kCreateItem, static_cast<WinRtSource&>(source).source.get(), port->item.put());
    if (SUCCEEDED(hr)) *out = std::move(port);
    return hr;
  }

  HRESULT start_adaptive_probe(MediaUriPort& uri, AdaptiveProbeDone done,
                               std::shared_ptr<AdaptiveProbePort>* out) override {
    Ref<IInspectable> statics;
    HRESULT hr = factory_of(L"Windows.Media.Streaming.Adaptive.AdaptiveMediaSource", kIAdaptiveMediaSourceStatics,
                            statics);
    if (FAILED(hr)) return hr;
    auto port = std::make_shared<WinRtProbe>();
    hr = call(statics.get(), slot::kCreateFromUriAsync, static_cast<WinRtUri&>(uri).uri.get(),
              port->operation.put());
    if (FAILED(hr)) return hr;
    auto* completion = new (std::nothrow) ProbeCompletion(std::move(done));
    if (completion == nullptr) {
      // The operation is already running and nobody would receive its result, so it is stopped
      // before the error is returned.
      port->cancel();
      return E_OUTOFMEMORY;
    }
    // If the operation has already finished, the runtime calls the handler as soon as it is set.
    // `done` can thus run before this method returns and before the caller has its probe.
    hr = call(port->operation.get(), slot::kPutCompleted, static_cast<IUnknown*>(completion));
    completion->Release();
    if (FAILED(hr)) {
      // After a failure here the caller gets no port and could not cancel later, so it is done
      // now.
      port->cancel();
      return hr;
    }
    *out = std::move(port);
    return S_OK;
  }

  HRESULT create_frame_surface(IDXGISurface* surface, std::shared_ptr<MediaFrameSurfacePort>* out) override {
    using Create = HRESULT(WINAPI*)(IDXGISurface*, IInspectable**);
    // Looked up once per process. A module already loaded is preferred; otherwise the library is
    // loaded and never freed, since the function pointer must stay valid. A failed lookup is
    // remembered too, so each later call answers E_NOTIMPL.
    static const Create create = [] {
      HMODULE d3d11 = GetModuleHandleW(L"d3d11.dll");
      if (d3d11 == nullptr) d3d11 = load_system_library(L"d3d11.dll");
      return d3d11 != nullptr ? reinterpret_cast<Create>(reinterpret_cast<void*>(
                                    GetProcAddress(d3d11, "CreateDirect3D11SurfaceFromDXGISurface")))
                              : nullptr;
    }();
    if (create == nullptr) return E_NOTIMPL;
    Ref<IInspectable> wrapped;
    HRESULT hr = create(surface, wrapped.put());
    if (FAILED(hr)) return hr;
    auto port = std::make_shared<WinRtFrameSurface>();
    // The function hands back a general object, while the frame copy expects the surface
    // interface, so that one is queried and kept. The general reference ends with this method.
    hr = query(wrapped.get(), kIDirect3DSurface, port->surface);
    if (SUCCEEDED(hr)) *out = std::move(port);
    return hr;
  }

 private:
  // Activation factories are looked up once per class and interface and kept
  // for the life of the process (the runtime's factories are agile).
  HRESULT factory_of(const wchar_t* name, const GUID& iid, Ref<IInspectable>& out) {
    // Held during the activation as well, so two threads asking for the same class cannot both add
    // an entry.
    std::lock_guard<std::mutex> lock(factories_mutex_);
    for (const CachedFactory& cached : factories_) {
      // Both the class name and the interface must match. The two methods that create media
      // sources ask for the same pair and so share one entry.
      if (cached.name == name && IsEqualGUID(cached.iid, iid)) {
        // The cache keeps its own reference; this extra one belongs to the caller's Ref, which
        // releases it when it goes.
        cached.factory->AddRef();
        *out.put() = cached.factory;
        return S_OK;
      }
    }
    IInspectable* factory = nullptr;
    const HRESULT hr = winrt::activation_factory(name, iid, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    if (factory == nullptr) return E_FAIL;
    // The reference obtained from the activation passes to the cache, and the next line adds a
    // second one for the caller. Failed activations are not stored, so the next call tries again.
    factories_.push_back(CachedFactory{name, iid, factory});
    factory->AddRef();
    *out.put() = factory;
    return S_OK;
  }

  struct CachedFactory {
    std::wstring name;
    GUID iid;
    IInspectable* factory;  // kept for the life of the process
  };
  std::mutex factories_mutex_;
  // Holds plain pointers on purpose: destroying the vector at process exit calls no Release(), at
  // a time when the runtime may already be shut down.
  std::vector<CachedFactory> factories_;
};

}  // namespace

MediaBackend& windows_runtime_media_backend() {
  // Created on the first call and shared by all callers, so the factory cache exists once per
  // process.
  static WindowsRuntimeMediaBackend backend;
  return backend;
}

}  // namespace mui
