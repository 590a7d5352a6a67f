#include "tests/plugin/host_threads.h"

#include <cstdio>
#include <vector>

int g_host_threads = 1;
int g_service_calls = 0;
int g_thread_calls = 0;
const CallerFloatState* g_host_thread_state = nullptr;
std::atomic<int> g_states_lost{0};

namespace {

// The editor's worker threads live as long as it does and wait for work:
// made once and kept, so that a request costs what waking them costs, not
// what starting threads costs.
struct Worker {
  HANDLE thread = nullptr;
  HANDLE go = nullptr;    // auto-reset: one request
  HANDLE done = nullptr;  // auto-reset: its call returned
  int id = 0;
};

struct Request {
  MULTI_THREAD_FUNC func;
  int num;
  void *param1, *param2;
};

Request g_request;
std::vector<Worker> g_workers;  // ids 1 .. num - 1; the caller is 0

DWORD WINAPI WorkerMain(void* arg) {
  const auto* w = static_cast<Worker*>(arg);
  for (;;) {
    WaitForSingleObject(w->go, INFINITE);
    if (g_request.func == nullptr) return 0;  // told to end
    if (g_host_thread_state != nullptr) {
      InCallerFloatState state(*g_host_thread_state);
      g_request.func(w->id, g_request.num, g_request.param1, g_request.param2);
      if (!state.Kept()) ++g_states_lost;
    } else {
      g_request.func(w->id, g_request.num, g_request.param1, g_request.param2);
    }
    SetEvent(w->done);
  }
}

HANDLE MadeOrExit(HANDLE handle, const char* what) {
  if (handle == nullptr) {
    std::fprintf(stderr, "test_host: %s failed (error %lu)\n", what, GetLastError());
    ExitProcess(3);
  }
  return handle;
}

void EndWorkers() {
  g_request = Request{nullptr, 0, nullptr, nullptr};
  for (Worker& w : g_workers) SetEvent(w.go);
  for (Worker& w : g_workers) {
    WaitForSingleObject(w.thread, INFINITE);
    CloseHandle(w.thread);
    CloseHandle(w.go);
    CloseHandle(w.done);
  }
  g_workers.clear();
}

// At least num - 1 workers; a request for fewer wakes the first of them, so
// that changing the count starts or ends no thread while frames are timed.
void MakeWorkers(int num) {
  const std::size_t had = g_workers.size();
  if (num - 1 <= static_cast<int>(had)) return;
  EndWorkers();
  g_workers.resize(static_cast<std::size_t>(num - 1));
  for (std::size_t k = 0; k < g_workers.size(); ++k) {
    Worker& w = g_workers[k];
    w.id = static_cast<int>(k) + 1;
    w.go = MadeOrExit(CreateEventA(nullptr, FALSE, FALSE, nullptr), "CreateEvent");
    w.done = MadeOrExit(CreateEventA(nullptr, FALSE, FALSE, nullptr), "CreateEvent");
    w.thread = MadeOrExit(CreateThread(nullptr, 0, WorkerMain, &w, 0, nullptr), "CreateThread");
  }
}

}  // namespace

BOOL __cdecl ExecMultiThreadFunc(MULTI_THREAD_FUNC func, void* param1, void* param2) {
  ++g_service_calls;
  const int n = g_host_threads;
  MakeWorkers(n);
  g_request = Request{func, n, param1, param2};
  for (int id = 1; id < n; ++id) SetEvent(g_workers[id - 1].go);
  func(0, n, param1, param2);
  for (int id = 1; id < n; ++id) WaitForSingleObject(g_workers[id - 1].done, INFINITE);
  g_thread_calls += n;
  return TRUE;
}

BOOL __cdecl RefuseThreads(MULTI_THREAD_FUNC, void*, void*) {
  ++g_service_calls;
  return FALSE;
}
