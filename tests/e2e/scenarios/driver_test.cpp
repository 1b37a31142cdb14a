// The driver itself, against a window of our own on another thread: if these fail, a failing
// scenario says nothing about the installer.
#include <windows.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <atomic>

#include "tests/e2e/driver/driver.h"
#include "tests/e2e/driver/png.h"

namespace e2e {
namespace {

// The first byte is widened before shifting so that its top bit does not land in a signed int.
uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Decodes what EncodePng writes (RGB, filter 0), checking every chunk's CRC on the way.
RgbImage DecodePng(const std::vector<uint8_t>& png) {
  const uint8_t magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 8 || memcmp(png.data(), magic, 8) != 0) throw std::runtime_error("no PNG");
  RgbImage img;
  std::vector<uint8_t> idat;
  size_t at = 8;
  bool ended = false;
  // Length, type and CRC take 12 bytes, the size of a chunk without data.
  while (at + 12 <= png.size() && !ended) {
    uint32_t len = Be32(&png[at]);
    std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    const uint8_t* data = &png[at + 8];
    // The CRC covers the type and the data, and is stored right after the data.
    if (crc32(0, &png[at + 4], len + 4) != Be32(data + len)) throw std::runtime_error("bad CRC");
    if (type == "IHDR") {
      img.width = int(Be32(data));
      img.height = int(Be32(data + 4));
      if (data[8] != 8 || data[9] != 2) throw std::runtime_error("not 8-bit RGB");
    } else if (type == "IDAT") {
      // Appended, since a PNG may split its compressed stream over several IDAT chunks.
      idat.insert(idat.end(), data, data + len);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + len;
  }
  if (!ended) throw std::runtime_error("no IEND");
  const size_t row = size_t(img.width) * 3;
  // Sized from the header, so a stream that unpacks to any other length is rejected below.
  std::vector<uint8_t> raw((row + 1) * size_t(img.height));
  uLongf raw_size = uLongf(raw.size());
  if (uncompress(raw.data(), &raw_size, idat.data(), uLong(idat.size())) != Z_OK ||
      raw_size != raw.size())
    throw std::runtime_error("bad IDAT");
  for (int y = 0; y < img.height; ++y) {
    if (raw[(row + 1) * size_t(y)] != 0) throw std::runtime_error("unexpected filter");
    // Skips the filter byte. With a width of 3, row 1 takes bytes 11 to 19 of `raw`.
    img.pixels.insert(img.pixels.end(), raw.begin() + (row + 1) * y + 1,
                      raw.begin() + (row + 1) * (y + 1));
  }
  return img;
}

TEST(DriverPng, RoundTripsOddSizes) {
  // The rows take 3, 9 and 1731 bytes, none a multiple of four, so row padding slipped in by
  // mistake would show.
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {577, 411}}) {
    RgbImage img{w, h, std::vector<uint8_t>(size_t(w) * h * 3)};
    // Neighbouring bytes differ (0, 7, 14, 22 for the first four), so swapped channels or shifted
    // rows cannot go unnoticed.
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = uint8_t(i * 7 + i / 3);
    RgbImage back = DecodePng(EncodePng(img));
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
    EXPECT_EQ(back.pixels, img.pixels) << w << "x" << h;
  }
}

TEST(DriverPng, RefusesInconsistentPictures) {
  EXPECT_THROW(EncodePng({0, 5, {}}), std::invalid_argument);
  // A 2 × 2 picture needs 12 bytes; this buffer is one short.
  EXPECT_THROW(EncodePng({2, 2, std::vector<uint8_t>(11)}), std::invalid_argument);
}

// A small window with a button, a check box and an edit box, run by its own thread as the
// installer's window would be by its process.
class OwnWindow {
 public:
  OwnWindow() {
    // The thread gets `this`, so the object must stay at its address until the thread ends. The
    // constructor returns only once all controls exist, so tests can use the handles at once.
    thread_ = CreateThread(nullptr, 0, Start, this, 0, nullptr);
    WaitUntil([this] { return ready_.load(); }, 5000, "the test window");
  }
  ~OwnWindow() {
    // A window can be destroyed only by its own thread, so it is asked to close. If the test has
    // closed it already, only the wait for the thread remains, which keeps the members alive while
    // that thread uses them.
    if (IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  // Plain handles suffice: the window thread writes them before it sets `ready_`, and the test
  // reads them afterwards.
  HWND frame_ = nullptr, button_ = nullptr, check_ = nullptr, edit_ = nullptr;
  // Written by the window thread while the test thread polls them, hence atomic.
  std::atomic<int> clicks_{0}, changes_{0};
  std::atomic<bool> ready_{false}, closed_{false};

 private:
  static DWORD WINAPI Start(void* self) {
    static_cast<OwnWindow*>(self)->Run();
    return 0;
  }
  static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Null for the messages that arrive while the frame is still being created, before Run stores
    // the pointer.
    auto* self = reinterpret_cast<OwnWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    // The check box reports BN_CLICKED as well; comparing the handle keeps its clicks out of the
    // count.
    if (self && msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED && HWND(lp) == self->button_)
      ++self->clicks_;
    if (self && msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) ++self->changes_;
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      // Clear of all visible controls, so the screenshot test can sample a known colour at (5, 5).
      RECT r = {0, 0, 20, 20};
      FillRect(dc, &r, red);
      DeleteObject(red);
      EndPaint(w, &ps);
      return 0;
    }
    // Reached however the window is closed, as DefWindowProcW answers WM_CLOSE by destroying it.
    // The quit message then ends the loop in Run.
    if (msg == WM_DESTROY) {
      if (self) self->closed_ = true;
      PostQuitMessage(0);
    }
    return DefWindowProcW(w, msg, wp, lp);
  }
  void Run() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"CwDriverTestFrame";
    // Fails for a second OwnWindow in the same process, because the class stays registered;
    // creating the window works with the existing class.
    RegisterClassW(&wc);
    frame_ = CreateWindowExW(0, wc.lpszClassName, L"Driver test DÉMO",
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 60, 300, 200,
                             nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(frame_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    button_ = CreateWindowExW(0, L"BUTTON", L"Suivant >>", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                              40, 30, 75, 25, frame_, HMENU(1), wc.hInstance, nullptr);
    check_ = CreateWindowExW(0, L"BUTTON", L"Installer", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                             40, 70, 100, 17, frame_, HMENU(2), wc.hInstance, nullptr);
    // Names the control in the way ControlName reads it: a global atom stored as the property's
    // value. Such an atom outlives the process, so Run deletes it at the end.
    atom_ = GlobalAddAtomW(L"CheckBox3");
    SetPropW(check_, L"CwName", reinterpret_cast<HANDLE>(UINT_PTR(atom_)));
    edit_ = CreateWindowExW(0, L"EDIT", L"C:\\x", WS_CHILD | WS_VISIBLE | WS_BORDER, 40, 100, 200,
                            21, frame_, HMENU(3), wc.hInstance, nullptr);
    // Created without WS_VISIBLE, to test that searches skip hidden controls unless told
    // otherwise.
    CreateWindowExW(0, L"BUTTON", L"Hidden", WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, frame_,
                    HMENU(4), wc.hInstance, nullptr);
    // Set last: from here on the test thread may read the handles.
    ready_ = true;
    MSG m;
    // GetMessageW returns 0 for the quit message and -1 on an error; both end the loop.
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    GlobalDeleteAtom(atom_);
  }
  ATOM atom_ = 0;
  HANDLE thread_ = nullptr;
};

TEST(Driver, FindsReadsAndWorksControls) {
  OwnWindow own;
  HWND frame = WaitTopWindow(L"Driver test DÉMO", GetCurrentProcessId(), 5000);
  EXPECT_EQ(frame, own.frame_);
  EXPECT_EQ(FindTopWindow(L"Driver test DEMO"), nullptr) << "titles compare exactly";

  EXPECT_EQ(FindChild(frame, L"Suivant >>", L"Button"), own.button_);
  // The text matches but the class does not, so both filters must hold together.
  EXPECT_EQ(FindChild(frame, L"Suivant >>", L"Edit"), nullptr);
  EXPECT_EQ(FindChild(frame, L"Hidden", L"Button"), nullptr) << "hidden controls are skipped";
  EXPECT_NE(FindChild(frame, L"Hidden", L"Button", false), nullptr);
  EXPECT_EQ(FindByName(frame, L"CheckBox3"), own.check_);
  EXPECT_EQ(ControlName(own.button_), L"");

  // The expected numbers are those given to CreateWindowExW, as a child's position is relative to
  // its parent's client area.
  Box b = BoxIn(own.button_, frame);
  EXPECT_EQ(b.x, 40);
  EXPECT_EQ(b.y, 30);
  EXPECT_EQ(b.w, 75);
  EXPECT_EQ(b.h, 25);

  Click(own.button_);
  // The click is only posted, so its effect has to be awaited.
  WaitUntil([&] { return own.clicks_ == 1; }, 5000, "the click to arrive");
  EXPECT_FALSE(Checked(own.check_));
  Click(own.check_);
  WaitUntil([&] { return Checked(own.check_); }, 5000, "the check box to be checked");

  // The test asks only for an increase, because the edit box may send an EN_CHANGE of its own
  // besides the posted one.
  int before = own.changes_;
  SetEditText(own.edit_, L"D:\\Été");
  // Can be checked at once because WM_SETTEXT is sent; the typed characters below are posted and
  // need a wait.
  EXPECT_EQ(Text(own.edit_), L"D:\\Été");
  WaitUntil([&] { return own.changes_ > before; }, 5000, "EN_CHANGE");
  TypeText(own.edit_, L"E:\\Ça");
  WaitUntil([&] { return Text(own.edit_) == L"E:\\Ça"; }, 5000, "the typed text");

  CloseByAltF4(frame);
  WaitUntil([&] { return own.closed_.load(); }, 5000, "Alt+F4 to close the window");
}

TEST(Driver, ScreenshotShowsThePaintedWindow) {
  OwnWindow own;
  HWND frame = WaitTopWindow(L"Driver test DÉMO", GetCurrentProcessId(), 5000);
  std::wstring path = WinPath(Env(L"TEMP")) + L"\\cw-driver-shot.png";
  // Passing false includes the frame, so the picture is measured against the whole window
  // rectangle below. The sizes agree only if the window lies fully on the screen, which takes at
  // least 350 × 260 pixels.
  SaveScreenshot(frame, path, false);
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  std::vector<uint8_t> bytes(GetFileSize(f, nullptr));
  DWORD got = 0;
  ReadFile(f, bytes.data(), DWORD(bytes.size()), &got, nullptr);
  CloseHandle(f);
  // Deleted before decoding, so a picture that cannot be decoded leaves no file behind.
  DeleteFileW(path.c_str());
  RgbImage img = DecodePng(bytes);
  RECT wr;
  GetWindowRect(frame, &wr);
  EXPECT_EQ(img.width, wr.right - wr.left);
  EXPECT_EQ(img.height, wr.bottom - wr.top);
  // The red square at the client area's corner.
  POINT client = {5, 5};
  ClientToScreen(frame, &client);
  // Row times width plus column, times three bytes. If the client area starts 3 right and 26 down
  // in a picture 300 wide, the point is column 8, row 31: (31 × 300 + 8) × 3 = 27924.
  size_t at = (size_t(client.y - wr.top) * size_t(img.width) + size_t(client.x - wr.left)) * 3;
  EXPECT_EQ(img.pixels[at], 255);
  EXPECT_EQ(img.pixels[at + 1], 0);
  EXPECT_EQ(img.pixels[at + 2], 0);
}

TEST(Driver, WaitsNameWhatTheyWaitedFor) {
  try {
    WaitTopWindow(L"No such window", 0, 100);
    // Reached only when the wait returns normally. It ends the test by returning, not by throwing,
    // so the handler below does not see it.
    FAIL() << "no timeout";
  } catch (const DriverError& e) {
    EXPECT_NE(std::string(e.what()).find("No such window"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("100 ms"), std::string::npos) << e.what();
  }
}

TEST(Driver, MapsUnixPathsToTheZDrive) {
  EXPECT_EQ(WinPath(L"/work/main/build"), L"Z:\\work\\main\\build");
  EXPECT_EQ(WinPath(L"C:\\windows"), L"C:\\windows");
  // An empty path must stay empty and not become "Z:", since ArtifactsDir takes empty to mean
  // unset.
  EXPECT_EQ(WinPath(L""), L"");
}

}  // namespace
}  // namespace e2e
