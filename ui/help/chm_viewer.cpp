#include "ui/help/chm_viewer.h"

#include <gio/gio.h>

namespace ovlanta {
namespace {

// The registered type first, then the older name some viewers still list.
constexpr const char* kChmTypes[] = {"application/vnd.ms-htmlhelp", "application/x-chm"};

}  // namespace

bool LaunchChmViewer(const std::string& path) {
    GAppInfo* app = nullptr;
    for (const char* type : kChmTypes)
        if ((app = g_app_info_get_default_for_type(type, FALSE))) break;
    if (!app) return false;
    GFile* file = g_file_new_for_path(path.c_str());
    GList* files = g_list_append(nullptr, file);
    GError* error = nullptr;
    const bool launched = g_app_info_launch(app, files, nullptr, &error) != FALSE;
    if (error) g_error_free(error);
    g_list_free(files);
    g_object_unref(file);
    g_object_unref(app);
    return launched;
}

}  // namespace ovlanta
