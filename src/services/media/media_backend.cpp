/*
 * Holds the installed media backend in an atomic pointer and falls back to the Windows Runtime one
 * while that is null.
 */
#include "src/services/media/media_backend.h"

#include <atomic>

namespace mui {

namespace {
std::atomic<MediaBackend*> g_backend{nullptr};
}  // namespace

MediaBackend& media_backend() {
  MediaBackend* installed = g_backend.load();
  return installed != nullptr ? *installed : windows_runtime_media_backend();
}

void set_media_backend(MediaBackend* backend) { g_backend.store(backend); }

}  // namespace mui
