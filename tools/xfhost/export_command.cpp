/*
 * Samples a scene's motion into a .gltf or .glb file and turns the outcome into messages on
 * standard error and an exit status. Registration binds the command line to one static set of
 * options; its callback checks the output name, loads the scene, builds the settings, prepares the
 * export, and only then opens the output and writes to it. Preparing and writing report through
 * the same status type, so one function words the failures of both. Finishing the output comes
 * last, after strays have been judged, since until then the result can still be dropped.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gltf/export_scene.h"
#include "gltf/export_stream.h"
#include "host/output_stream.h"
#include "scene/counted.h"
#include "scene/scene_io.h"
#include "tools/xfhost/commands.h"
#include "tools/xfhost/export_settings.h"
#include "tools/xfhost/module_session.h"
#include "tools/xfhost/out_of_memory.h"
#include "tools/xfhost/output_file.h"
#include "tools/xfhost/own_input.h"

namespace {

// The range stays as typed until ToSettings parses it, so that RangeMessage can quote the person's
// own text back.
struct ExportOptions {
  std::string scene;
  std::string output;
  std::vector<std::string> nodes;
  std::string range;
  int64_t step = 0;  // 0: the scene's ticks per frame
  std::string up = "z";
  bool flat = false;
  bool strict = false;
  bool frames = false;
  bool shiftToZero = false;
  bool force = false;
  int jobs = 1;
  std::string modulePath;
};

// Gives the status for a refused request, so that a refusal is a single return statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "xfhost export: %s\n", message.c_str());
  return 2;
}

std::string RangeMessage(const ExportOptions& options) {
  return std::string("--range: expected T0:T1 in ") + (options.frames ? "frames" : "ticks") +
         " with T0 <= T1 within 32-bit ticks, got \"" + options.range + "\"";
}

// T0:T1 as two integers; what they must be is the export's to check.
bool ParseRange(const std::string& text, gltf_export::ExportRange& range) {
  long long a = 0, b = 0;
  char extra = 0;
  // The extra %c catches trailing text: "0:100" converts 2 items and passes, "0:100x" converts 3
  // and "5" only 1, so both are refused. Even a trailing space counts, because %c does not skip
  // blanks.
  if (std::sscanf(text.c_str(), "%lld:%lld%c", &a, &b, &extra) != 2) return false;
  range = {a, b};
  return true;
}

// The export's refusal in this command's words, with the options spelled as it spells them.
std::string ExportMessage(const ExportOptions& options, const gltf_export::ExportError& error) {
  using gltf_export::ExportFailure;
  // Only the range refusal drops the export's own message, since RangeMessage already says what
  // was expected and what was given. The other kinds keep it and add the scene's name or the
  // options that help.
  switch (error.kind) {
    case ExportFailure::kUnknownNode:
      return options.scene + ": " + error.message;
    case ExportFailure::kRangeOutsideTicks:
      return RangeMessage(options);
    case ExportFailure::kNegativeTime:
      return error.message +
             ": give --shift-to-zero to start the animation at 0, or --range with T0 >= 0";
    case ExportFailure::kTooManySamples:
      return error.message + ": give a larger --step or a shorter --range";
    case ExportFailure::kUnwritableMotion:
      break;
  }
  return error.message;
}

// The command's options as the export takes them; false when --range is not two integers.
bool ToSettings(const ExportOptions& options, gltf_export::ExportSettings& settings) {
  settings = CommonExportSettings(options.scene, options.nodes, options.up, options.shiftToZero,
                                  options.flat, options.jobs);
  // An empty text leaves the optional range unset, which means first key to last key. On a parse
  // failure the range is already emplaced, so the caller must not use the settings after false.
  if (!options.range.empty() && !ParseRange(options.range, settings.range.emplace())) return false;
  settings.step = options.step;
  settings.frames = options.frames;
  return true;
}

// Strictness changes only the word printed here; RunExport decides whether strays fail the
// command. Times are ticks at 4800 a second, so 2400 ticks also reads as 0.5 s.
void ReportStrays(const std::vector<FlatStray>& strays, bool strict) {
  for (const FlatStray& s : strays)
    std::fprintf(stderr,
                 "xfhost export: %s: node \"%s\": the one-node form strays from the motion by "
                 "%.6g at %lld ticks (%.6g s); the default two-node form is exact\n",
                 strict ? "error" : "warning", s.node.c_str(), s.residual, (long long)s.time,
                 double(s.time) / 4800.0);
}

void ReportSummary(const ExportOptions& options, const gltf_export::ExportSummary& summary) {
  // The shift is printed with its sign turned: a shift of -800 reads "shifted by 800 ticks". A
  // shift of 0 adds nothing to the line.
  const std::string shifted =
      summary.shift ? ", shifted by " + std::to_string(-summary.shift) + " ticks to start at 0"
                    : "";
  std::printf("Wrote %s: %s, %s from %lld to %lld ticks%s\n", options.output.c_str(),
              Counted(summary.nodes, "node").c_str(), Counted(summary.samples, "sample").c_str(),
              (long long)summary.start, (long long)summary.end, shifted.c_str());
}

// The export's own failures in this command's words; the output's are its own to say.
int FailedExport(const ExportOptions& options, gltf_export::StreamStatus status,
                 const gltf_export::ExportError& failure, OutputStream& out) {
  using gltf_export::StreamStatus;
  std::string error;
  // A refusal gives 2, a library failure 1, and a failed write kWriteFailureStatus. RunExport
  // calls this only for a status other than kDone, so the final 0 is not reached from there.
  switch (status) {
    case StreamStatus::kRefused:
      return Fail(ExportMessage(options, failure));
    case StreamStatus::kLibrary:
      std::fprintf(stderr, "xfhost export: %s: %s\n", options.output.c_str(),
                   failure.message.c_str());
      return 1;
    case StreamStatus::kUnwritten:
      if (out.Stopped()) out.Discard();  // the held signal ends the program here
      // Finish is called here for its error text, which holds why the output failed; the status is
      // a write failure whatever it returns.
      if (!out.Finish(error)) std::fprintf(stderr, "xfhost export: %s\n", error.c_str());
      return kWriteFailureStatus;
    case StreamStatus::kDone:
      break;
  }
  return 0;
}

// Written as it is sampled; the file is put in place only once it is whole and nothing more
// is refused (--strict).
int RunExport(const ExportOptions& options) {
  // The cheap checks on the output's name come before the scene is loaded, so a wrong extension or
  // an output that would replace the input is refused at once.
  const std::string extension = LowerExtension(options.output);
  if (extension != ".gltf" && extension != ".glb")
    return Fail(options.output + ": expected a file name ending in .gltf or .glb");
  if (RefusesOwnInput("export", options.scene, options.output, options.force)) return 2;
  const auto loaded =
      LoadSceneForCommand("export", options.modulePath, options.scene, options.jobs);
  if (!loaded) return 2;
  gltf_export::ExportSettings settings;
  if (!ToSettings(options, settings)) return Fail(RangeMessage(options));
  NowDoing("exporting");
  gltf_export::StreamedExport exported;
  gltf_export::ExportSummary summary;
  gltf_export::ExportError failure;
  OutputStream out;
  // Whatever Prepare refuses is reported before the output is opened, so such a refusal leaves
  // nothing to undo.
  gltf_export::StreamStatus status =
      exported.Prepare(loaded->scene, settings, extension == ".glb", summary, failure);
  if (status != gltf_export::StreamStatus::kDone)
    return FailedExport(options, status, failure, out);
  std::string error;
  if (!out.Open(options.output, error)) {
    std::fprintf(stderr, "xfhost export: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  // Empty for a bare file name: "a/b.gltf" gives "a", "b.gltf" gives "".
  const std::string folder = std::filesystem::path(options.output).parent_path().string();
  status = exported.Write(folder, out, summary, failure);
  if (status != gltf_export::StreamStatus::kDone)
    return FailedExport(options, status, failure, out);
  // Strays are known only after Write has sampled the motion, so they are judged between Write and
  // Finish. Moving this below Finish would let --strict fail after the old file had been replaced.
  ReportStrays(summary.strays, options.strict);
  for (const std::string& note : exported.Notes())
    std::fprintf(stderr, "xfhost export: note: %s\n", note.c_str());
  if (options.strict && !summary.strays.empty()) return 2;  // the old file stays
  NowDoing("writing", &options.output);
  if (!out.Finish(error)) {
    std::fprintf(stderr, "xfhost export: %s\n", error.c_str());
    return kWriteFailureStatus;
  }
  // Printed only once Finish has succeeded, so the line never announces a file that was not
  // written. A failure to print it is caught by the closing check in main.
  ReportSummary(options, summary);
  return 0;
}

}  // namespace

void RegisterExportCommand(CLI::App& app, int& status) {
  // Static because CLI11 keeps references to these fields and fills them during parsing, after
  // this function has returned. It also lets the inner lambda reach them without a capture.
  static ExportOptions options;
  auto* command = app.add_subcommand(
      "export",
      "Write the motion to glTF 2.0 (.gltf or .glb): each node as a cube that follows its "
      "matrix, sampled every step and at every key");
  command->add_option("SCENE", options.scene, "Scene JSON file or scene file; - for standard input")
      ->required();
  command->add_option("-o,--output", options.output, "File to write: OUT.gltf or OUT.glb")
      ->required();
  AddForceOption(*command, options.force);
  command->add_option("--node", options.nodes, "Only this node (may be repeated)");
  command->add_option("--range", options.range,
                      "Times T0:T1 in ticks (frames with --frames), both included (default: first "
                      "key to last key)");
  // A typed 0 is refused while parsing, so a step of 0 in the options means that --step was not
  // given.
  command
      ->add_option("--step", options.step,
                   "Ticks (frames with --frames) between samples (default: one frame)")
      ->check(CLI::PositiveNumber);
  command->add_flag("--frames", options.frames, "--range and --step count frames, not ticks");
  command->add_flag("--shift-to-zero", options.shiftToZero,
                    "Start the animation at glTF time 0 when the range starts before tick 0");
  command->add_option("--up", options.up, "The scene's up axis; glTF is Y-up")
      ->check(CLI::IsMember({"z", "y"}))
      ->capture_default_str();
  auto* flat =
      command->add_flag("--flat", options.flat,
                        "One glTF node per scene node (translation, rotation, scale): loses shear");
  // Without --flat, --strict is a parse error, because only the one-node form is checked for
  // strays.
  command->add_flag("--strict", options.strict, "With --flat: fail where the one-node form strays")
      ->needs(flat);
  command
      ->add_option("--jobs", options.jobs,
                   "Threads to load and sample the nodes on (0: one per core)")
      ->check(CLI::Range(0, 1024))
      ->capture_default_str();
  AddModuleOption(*command, options.modulePath);
  // Runs during parsing; the result goes into main's status, which must therefore outlive the
  // parse.
  command->callback(
      [&status] { status = RunCommand("export", [] { return RunExport(options); }); });
}
