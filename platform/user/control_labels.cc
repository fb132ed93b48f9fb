// The system controls' Chinese labels, converted from UTF-8 to GBK once.
#include "user/control_labels.h"

#include <array>
#include <string_view>

#include "win32/win32.h"

namespace user {

namespace {

// In the order of ControlLabel.
constexpr std::array<std::string_view, 16> kUtf8Labels = {
    "撤消(&U)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除(&D)", "全选(&A)", "确定",     "取消",
    "中止(&A)", "重试(&R)", "忽略(&I)", "是(&Y)",   "否(&N)",   "重试(&T)", "继续(&C)", "错误",
};

// Goes by way of UTF-16, as the conversion calls only pair a byte code page with UTF-16. Each step
// runs twice, first without a buffer to measure, then to fill. Lengths are passed explicitly, so
// no terminator is counted: "确定" is 6 bytes of UTF-8, 2 units, then 4 bytes of GBK.
std::string ToGbk(std::string_view utf8) {
  int wide_len =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::u16string wide(static_cast<std::size_t>(wide_len), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                      wide_len);
  int len = WideCharToMultiByte(CP_GBK, 0, wide.data(), wide_len, nullptr, 0, nullptr, nullptr);
  std::string gbk(static_cast<std::size_t>(len), '\0');
  WideCharToMultiByte(CP_GBK, 0, wide.data(), wide_len, gbk.data(), len, nullptr, nullptr);
  return gbk;
}

}  // namespace

const std::string& GbkLabel(ControlLabel label) {
  // Built on the first call and kept until the process ends, so the returned references stay
  // valid.
  static const std::array<std::string, kUtf8Labels.size()> converted = [] {
    std::array<std::string, kUtf8Labels.size()> table;
    for (std::size_t i = 0; i < kUtf8Labels.size(); ++i) {
      table[i] = ToGbk(kUtf8Labels[i]);
    }
    return table;
  }();
  return converted[static_cast<std::size_t>(label)];
}

}  // namespace user
