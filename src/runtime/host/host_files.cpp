/*
 * Hands out the one host layer in use, POSIX unless replaced.
 */
#include "runtime/host/host_files.h"

#include "runtime/host/posix_host_files.h"

namespace kordu::runtime {
namespace {

HostFiles* g_installed = nullptr;

}  // namespace

HostFiles& hostFiles() {
  static PosixHostFiles posix;
  return g_installed != nullptr ? *g_installed : posix;
}

// Null restores the default; `files` is not owned and must outlive its use.
void setHostFiles(HostFiles* files) {
  g_installed = files;
}

}  // namespace kordu::runtime
