// ControlFactory: the registry of control classes by name.
#include "lumoui/ControlFactory.h"

#include <cstring>
#include <mutex>

namespace LumoUI {

namespace {

struct Entry {
  CString name;
  unsigned factories = 0;
  ControlMaker maker = nullptr;
};

// Filled by static registrations while the library loads, read afterwards; guarded anyway
// because a program may register its own classes later.
std::mutex& RegistryLock() {
  static std::mutex lock;
  return lock;
}

std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

const Entry* FindEntry(const char* name) {
  for (const Entry& e : Registry()) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

}  // namespace

bool ControlFactory::Register(const char* className, unsigned factories, ControlMaker maker) {
  if (!className || !*className || !maker) return false;
  std::lock_guard<std::mutex> l(RegistryLock());
  if (FindEntry(className)) return false;
  Registry().push_back({className, factories, maker});
  return true;
}

bool ControlFactory::IsKnown(const char* className, unsigned factory) {
  if (!className || !*className) return false;
  std::lock_guard<std::mutex> l(RegistryLock());
  const Entry* e = FindEntry(className);
  return e && (e->factories & factory) != 0;
}

std::vector<CString> ControlFactory::ClassNames() {
  std::lock_guard<std::mutex> l(RegistryLock());
  std::vector<CString> out;
  for (const Entry& e : Registry()) out.push_back(e.name);
  return out;
}

MControl* ControlFactory::Create(unsigned factory, MObject* parent, PaintManager* manager, const char* className,
                                 UINT id, CRect rect, const char* title, int visible, int enabled) {
  if (!className || !*className) return nullptr;
  ControlMaker maker = nullptr;
  {
    std::lock_guard<std::mutex> l(RegistryLock());
    const Entry* e = FindEntry(className);
    if (!e || (e->factories & factory) == 0) return nullptr;
    maker = e->maker;
  }
  ControlArgs args;
  args.id = id;
  args.rect = rect;
  args.title = title ? title : "";
  args.visible = visible;
  args.enabled = enabled;
  MControl* c = maker(args);
  if (!c) return nullptr;
  c->SetControlID(id);
  c->SetRresponse(1);
  c->SetParent(parent);
  c->SetManager(manager);
  c->SetControlRect(rect);
  c->InitControl(manager);
  return c;
}

}  // namespace LumoUI
