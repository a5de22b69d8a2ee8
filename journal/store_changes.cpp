// What awaits deletion and who hears of changes: the state one program's
// windows share through their one Store.
#include "journal/store_impl.h"

namespace ovlanta::journal {

std::vector<std::int64_t> Store::Impl::Hidden() const {
    std::vector<std::int64_t> all;
    for (const auto& group : marked) all.insert(all.end(), group.begin(), group.end());
    return all;
}

void Store::Impl::Unmark(std::int64_t id) {
    for (auto& group : marked) std::erase(group, id);
    std::erase_if(marked, [](const auto& group) { return group.empty(); });
}

void Store::Impl::Notify() {
    // A listener may add or remove listeners; call a copy.
    const auto now = listeners;
    for (const auto& [token, listener] : now) listener();
}

void Store::MarkDeleted(std::vector<std::int64_t> ids) {
    if (ids.empty()) return;
    impl_->marked.push_back(std::move(ids));
    impl_->Notify();
}

bool Store::UndoDelete() {
    if (impl_->marked.empty()) return false;
    impl_->marked.pop_back();
    impl_->Notify();
    return true;
}

std::vector<std::int64_t> Store::MarkedDeleted() const {
    return impl_->Hidden();
}

Status Store::PurgeDeleted() {
    if (impl_->marked.empty()) return {};
    const Status removed = Remove(impl_->Hidden());
    // Kept marked when the file could not be written: still out of sight,
    // and tried again at the next purge.
    if (removed) impl_->marked.clear();
    return removed;
}

int Store::Listen(std::function<void()> listener) {
    const int token = impl_->nextListener++;
    impl_->listeners.emplace(token, std::move(listener));
    return token;
}

void Store::Unlisten(int token) {
    impl_->listeners.erase(token);
}

}  // namespace ovlanta::journal
