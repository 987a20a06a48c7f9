#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gltf/export_scene.h"
#include "host/output_stream.h"
#include "scene/live_scene.h"

namespace gltf_export {

enum class StreamStatus {
  kDone,
  kRefused,    // `error` says why, as BuildExport would
  kLibrary,    // the glTF library could not write the document: `error.message` says why
  kUnwritten,  // writing to the output failed or a stop came: the output says which
};

// An export as BuildExport and GltfBytes make it, byte for byte, written as it samples, in
// memory independent of the number of samples: Prepare plans it and makes each node's first
// sample (what the file's JSON holds), before any output is opened; Write then writes the
// .glb's JSON chunk first and every sample at its place in the buffer (through a scratch file
// for .gltf, whose buffer is base64 in the JSON, and for a .glb that the output cannot seek
// in). The nodes are sampled on settings.jobs threads.
class StreamedExport {
 public:
  StreamedExport();
  ~StreamedExport();
  StreamedExport(const StreamedExport&) = delete;
  StreamedExport& operator=(const StreamedExport&) = delete;

  // `binary`: .glb, else .gltf. Sets summary.start, end and shift.
  StreamStatus Prepare(const LiveScene& scene, const ExportSettings& settings, bool binary,
                       ExportSummary& summary, ExportError& error);
  // What the export changed (the shapes' names), for the person who asked for it.
  const std::vector<std::string>& Notes() const;
  // Writes the file to `out`; the scratch file goes to `scratchFolder` where it can. Sets
  // summary.nodes, samples and strays.
  StreamStatus Write(const std::string& scratchFolder, OutputStream& out, ExportSummary& summary,
                     ExportError& error);

 private:
  struct Prepared;
  std::unique_ptr<Prepared> prepared_;
};

}  // namespace gltf_export
