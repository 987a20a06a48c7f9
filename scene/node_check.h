#pragma once

#include <optional>
#include <string>

#include "host/module_loader.h"
#include "hostapi/class_desc.h"
#include "scene/live_scene.h"

// The one check of a node joining a live scene, whichever way it comes (scene JSON, a scene
// file, Python), so that what one format loads the other loads too. A refusal names the field
// and what is wrong ("name: a second node named \"box\""); the caller says where the node is.
class NodeCheck {
 public:
  NodeCheck(const ModuleLibrary& module, const LiveScene& scene) : module_(module), scene_(scene) {}

  // UTF-8 text (a scene is written out as JSON, which holds nothing else), not empty or only
  // white space, and no other node's.
  bool NameOk(const std::string& name, std::string& error) const;
  // The module's controller class of that display name, as scene JSON names it; null with
  // `error` listing the module's classes when there is none.
  ClassDesc* ClassNamed(const std::string& name, std::string& error) const;
  // The same for a class id, as a scene file stores it (none when the file stored no id).
  ClassDesc* ClassWithId(const std::optional<Class_ID>& id, std::string& error) const;

 private:
  std::string NoSuchClass(const std::string& got) const;

  const ModuleLibrary& module_;
  const LiveScene& scene_;
};
