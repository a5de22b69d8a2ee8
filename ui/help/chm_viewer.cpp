#include "ui/help/chm_viewer.h"

#include <dlfcn.h>
#include <gio/gio.h>

namespace ovlanta {
namespace {

// The registered type first, then the older name some viewers still list.
constexpr const char* kChmTypes[] = {"application/vnd.ms-htmlhelp", "application/x-chm"};

// GIO is opened on the first launch, not linked: it and what it pulls in
// would otherwise take a megabyte in every run for a command seldom used.
struct Gio {
    decltype(&g_app_info_get_default_for_type) defaultForType = nullptr;
    decltype(&g_app_info_launch) launch = nullptr;
    decltype(&g_file_new_for_path) fileForPath = nullptr;
    decltype(&g_list_append) listAppend = nullptr;
    decltype(&g_list_free) listFree = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_object_unref) unref = nullptr;

    bool Load() {
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return false;  // kept open for the rest of the run
        return Find(lib, "g_app_info_get_default_for_type", defaultForType) &&
               Find(lib, "g_app_info_launch", launch) &&
               Find(lib, "g_file_new_for_path", fileForPath) &&
               Find(lib, "g_list_append", listAppend) && Find(lib, "g_list_free", listFree) &&
               Find(lib, "g_error_free", errorFree) && Find(lib, "g_object_unref", unref);
    }

    template <typename F>
    static bool Find(void* lib, const char* name, F& to) {
        to = reinterpret_cast<F>(::dlsym(lib, name));
        return to != nullptr;
    }
};

const Gio* LoadedGio() {
    static const Gio gio = [] {
        Gio g;
        return g.Load() ? g : Gio{};
    }();
    return gio.launch ? &gio : nullptr;
}

}  // namespace

bool LaunchChmViewer(const std::string& path) {
    const Gio* gio = LoadedGio();
    if (!gio) return false;
    GAppInfo* app = nullptr;
    for (const char* type : kChmTypes)
        if ((app = gio->defaultForType(type, FALSE))) break;
    if (!app) return false;
    GFile* file = gio->fileForPath(path.c_str());
    GList* files = gio->listAppend(nullptr, file);
    GError* error = nullptr;
    const bool launched = gio->launch(app, files, nullptr, &error) != FALSE;
    if (error) gio->errorFree(error);
    gio->listFree(files);
    gio->unref(file);
    gio->unref(app);
    return launched;
}

}  // namespace ovlanta
