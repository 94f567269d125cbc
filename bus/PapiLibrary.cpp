#include "PapiLibrary.h"

#include "ExecutableFolder.h"

#include <dlfcn.h>
#include <mutex>

namespace {

template <typename Function>
bool Resolve(void* handle, const char* name, Function& function, QString& error) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) {
        error = QStringLiteral("error: the PAPI library has no function %1\n%2")
                    .arg(QString::fromLatin1(name), PapiLibrary::path());
        return false;
    }
    return true;
}

PapiLibrary::Loaded LoadOnce() {
    const QString file = PapiLibrary::path();
    void* handle = dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        return {nullptr, QStringLiteral("error: the PAPI library cannot be loaded\n%1\n%2")
                             .arg(file, QString::fromLocal8Bit(dlerror()))};
    }
    static PapiFunctions functions{};
    QString error;
    if (!Resolve(handle, "profi_init", functions.init, error) ||
        !Resolve(handle, "profi_end", functions.end, error) ||
        !Resolve(handle, "profi_snd_req_res", functions.sendRequest, error) ||
        !Resolve(handle, "profi_rcv_con_ind", functions.receiveConfirmation, error) ||
        !Resolve(handle, "profi_set_data", functions.setData, error) ||
        !Resolve(handle, "profi_get_data", functions.getData, error)) {
        dlclose(handle);
        return {nullptr, error};
    }
    return {&functions, QString()};
}

} // namespace

PapiLibrary::Loaded PapiLibrary::load() {
    static std::mutex mutex;
    static Loaded loaded;
    const std::lock_guard lock(mutex);
    if (!loaded.functions) {
        // A failed load is tried again on the next use: the user may have put the file back.
        loaded = LoadOnce();
    }
    return loaded;
}

QString PapiLibrary::path() {
    return ExecutableFolder() + QStringLiteral("/libPAPI.so");
}
