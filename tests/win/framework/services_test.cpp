// The prompt seam, files, threads, GDI wrappers and the application start.
#include "probe_dialog.h"

#include <doctest/doctest.h>

#include <atomic>
#include <vector>

using kestra::fw::FileDialogRequest;
using kestra::fw::MessageBoxRequest;
using kestra::fw::ScopedPrompts;
using probe::Narrow;

TEST_CASE("message boxes and file dialogs go through the one seam")
{
    std::vector<MessageBoxRequest> boxes;
    std::vector<FileDialogRequest> files;
    bool chooseFile = true;
    // While prompts is alive, every box goes to the first callback, which answers IDYES. Every
    // file dialog goes to the second, which sets the path only when chooseFile is true.
    ScopedPrompts prompts({[&](const MessageBoxRequest& r) {
                               boxes.push_back(r);
                               return IDYES;
                           },
                           [&](const FileDialogRequest& r, CString& path) {
                               files.push_back(r);
                               if (chooseFile) path = L"C:\\presets\\CarModel_Data.txt";
                               return chooseFile;
                           }});

    CHECK(AfxMessageBox(L"Save the data successfully!", MB_YESNO) == IDYES);
    // An MB_OK box still returns IDYES because the callback ignores the type; the language id
    // travels in the request.
    CHECK(AfxMessageBoxEx(nullptr, L"Import failed", L"Prompt", MB_OK, 1031) == IDYES);
    REQUIRE(boxes.size() == 2);
    CHECK(Narrow(boxes[0].text) == "Save the data successfully!");
    CHECK(boxes[0].type == static_cast<UINT>(MB_YESNO));
    CHECK(boxes[1].language == 1031);
    CHECK(Narrow(boxes[1].caption) == "Prompt");

    CFileDialog save(FALSE, L"txt", L"CarModel_Data", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                     L"Text(*.txt)|*.txt|All(*.*)|*.*||");
    REQUIRE(save.DoModal() == IDOK);
    // The file name and extension are derived from the chosen path.
    CHECK(Narrow(save.GetPathName()) == "C:\\presets\\CarModel_Data.txt");
    CHECK(Narrow(save.GetFileName()) == "CarModel_Data.txt");
    CHECK(Narrow(save.GetFileExt()) == "txt");
    REQUIRE(files.size() == 1);
    // Passing FALSE to the constructor made this a save request.
    CHECK_FALSE(files[0].open);
    CHECK(Narrow(files[0].defaultExt) == "txt");
    CHECK(Narrow(files[0].fileName) == "CarModel_Data");

    chooseFile = false;
    CFileDialog open(TRUE, L"ini");
    // A callback returning false ends the dialog with IDCANCEL and leaves the path empty.
    CHECK(open.DoModal() == IDCANCEL);
    CHECK(open.GetPathName().IsEmpty());
    CHECK(files.back().open);
}

namespace {
// The box's answer becomes the thread's exit code.
UINT BoxFromWorker(LPVOID) { return static_cast<UINT>(AfxMessageBox(L"USBD_PID_FS")); }
}  // namespace

TEST_CASE("a message box from a worker thread has no owner window")
{
    probe::RecordedBoxes boxes;  // the worker adds while this thread waits for it
    probe::Dialog main;
    CWinApp app;
    app.m_pMainWnd = &main;
    HWND mainWindow = nullptr;
    main.onInit = [&](probe::Dialog& d) {
        mainWindow = d.GetSafeHwnd();
        AfxMessageBox(L"on the window's thread");
        // The thread starts suspended so m_bAutoDelete can be cleared before it runs; the object
        // then outlives the thread until the delete after the wait.
        CWinThread* worker = AfxBeginThread(BoxFromWorker, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        worker->m_bAutoDelete = FALSE;
        worker->ResumeThread();
        ::WaitForSingleObject(worker->m_hThread, 5000);
        delete worker;
        d.Finish(0);
    };
    CHECK(main.DoModal() == 0);
    REQUIRE(boxes.shown.size() == 2);
    // A box from the window's thread is owned by the main window, while the worker's box has no
    // owner.
    CHECK(boxes.shown[0].owner == mainWindow);
    CHECK(boxes.shown[1].owner == nullptr);
}

namespace {
// Atomic because the worker thread increments it while the test thread reads it.
std::atomic<int> g_threadRuns{0};
UINT CountRun(LPVOID parameter)
{
    ++g_threadRuns;
    // The parameter comes back as the exit code, so 42 in gives 42 out.
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(parameter));
}
}  // namespace

TEST_CASE("a suspended thread has its priority before it runs and runs only when resumed")
{
    g_threadRuns = 0;
    CWinThread* thread = AfxBeginThread(CountRun, reinterpret_cast<LPVOID>(UINT_PTR{42}),
                                        THREAD_PRIORITY_ABOVE_NORMAL, 0, CREATE_SUSPENDED);
    REQUIRE(thread != nullptr);
    thread->m_bAutoDelete = FALSE;
    // The priority is already set while the thread is suspended, and the zero count shows it has
    // not run yet.
    CHECK(thread->GetThreadPriority() == THREAD_PRIORITY_ABOVE_NORMAL);
    CHECK(g_threadRuns == 0);
    thread->ResumeThread();
    REQUIRE(::WaitForSingleObject(thread->m_hThread, 5000) == WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(thread->m_hThread, &code);
    CHECK(code == 42);
    CHECK(g_threadRuns == 1);
    delete thread;
}

TEST_CASE("CFile opens by mode, reads short at the end and reports failures")
{
    wchar_t folder[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    const CString path = CString(folder) + L"kestra_framework_file.bin";
    const char first[] = "0123456789";

    {
        CFile file;
        REQUIRE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        file.Write(first, 10);
    }
    {
        // modeNoTruncate keeps the ten bytes, so appending two gives a length of 12.
        CFile file(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        file.SeekToEnd();
        file.Write("AB", 2);
        CHECK(file.GetLength() == 12);
    }
    {
        CFile file(path, CFile::modeRead);
        char buffer[16] = {};
        CHECK(file.Read(buffer, 8) == 8);
        // The second read gets only the 4 bytes left, and a third read at the end gets 0.
        CHECK(file.Read(buffer + 8, 8) == 4);
        CHECK(file.Read(buffer, 8) == 0);
        CHECK(std::string(buffer, 12) == "0123456789AB");
        // A file opened only for reading throws on write.
        CHECK_THROWS_AS(file.Write("x", 1), CFileException);
    }
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);  // truncates
        CHECK(file.GetLength() == 0);
    }
    CFile::Remove(path);

    CFile missing;
    CFileException error;
    // Open with an error object reports failure through its return value, whereas Remove of the
    // missing file throws.
    CHECK_FALSE(missing.Open(path, CFile::modeRead, &error));
    CHECK(error.m_cause == CFileException::fileNotFound);
    CHECK(error.GetErrorMessage().Find(L"kestra_framework_file.bin") >= 0);
    CHECK_THROWS_AS(CFile::Remove(path), CFileException);
}

TEST_CASE("a memory context shows the loaded bitmap and hands back what it replaced")
{
    CBitmap bitmap;
    REQUIRE(bitmap.LoadBitmap(IDB_PROBE));
    // The bitmap resource is 2 by 1 pixels: red, then blue.
    CHECK(bitmap.GetSize() == CSize(2, 1));

    CDC memory;
    REQUIRE(memory.CreateCompatibleDC(nullptr));
    const HGDIOBJ original = ::GetCurrentObject(memory, OBJ_BITMAP);
    // SelectObject returns the bitmap the context had originally.
    CHECK(memory.SelectObject(&bitmap) == original);
    CHECK(memory.GetPixel(0, 0) == RGB(255, 0, 0));
    CHECK(memory.GetPixel(1, 0) == RGB(0, 0, 255));

    CFont font;
    REQUIRE(font.CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    memory.SelectObject(&font);
    // RestoreSelections puts back the bitmap and font the context had before, so neither loaded
    // object stays selected.
    memory.RestoreSelections();
    CHECK(::GetCurrentObject(memory, OBJ_BITMAP) == original);
    CHECK(::GetCurrentObject(memory, OBJ_FONT) != font.GetSafeHandle());
}

namespace {
// InitInstance fails at once, so AfxWinMain goes straight to ExitInstance and returns its 5.
class StartApp : public CWinApp {
public:
    bool exited = false;
    BOOL InitInstance() override { return FALSE; }
    int ExitInstance() override
    {
        exited = true;
        return 5;
    }
};
}  // namespace

TEST_CASE("an application whose InitInstance returns FALSE exits at once with ExitInstance's code")
{
    StartApp app;
    // Constructing a CWinApp makes it the current application.
    CHECK(AfxGetApp() == &app);
    CHECK(AfxWinMain(::GetModuleHandleW(nullptr), nullptr, nullptr, SW_SHOW) == 5);
    CHECK(app.exited);
    CHECK(Narrow(CString(AfxGetAppName())) == "Prompt");  // string 0xE000
}
