// The registration record's fields, row by row, every value but the kind of
// identity document masked. The identity number, the owner and both addresses
// are masked in red, the way the record marks personal data.
#include "picture/record_layout.h"

namespace varnelo::tools {
namespace {

constexpr Row kRows[] = {
    {{{{"号牌种类", "******"}, {"号牌号码", "*******"}, {"机动车状态", "**"}}}, 3},
    {{{{"身份证明名称", "居民身份证"},
       {"身份证明号码", "******************", Ink::kRed},
       {"车身颜色", "**"}}},
     3},
    {{{{"品牌", "******"}, {"型号", "**********"}, {"抵押标记", "*"}}}, 3},
    {{{{"发动机号", "*********"}, {"车辆识别代号", "*****************"}, {"发动机型号", "******"}}},
     3},
    {{{{"机动车所有人", "***", Ink::kRed}, {"发证机关", "****市公安局交通警察支队车辆管理所"}}}, 2},
    {{{{"档案编号", "************"}, {"联系电话", "***********"}}}, 2},
    {{{{"暂住证明", "**"}, {"住所地址", "****************************", Ink::kRed}}}, 2},
    {{{{"燃料种类", "**"}, {"暂住地址", "**********************", Ink::kRed}}}, 2},
    {{{{"排量", "****"}, {"功率", "***"}, {"总质量", "****"}}}, 3},
    {{{{"出厂日期", "****年**月**日"},
       {"初次登记日期", "****年**月**日"},
       {"准牵引总质量", "****"}}},
     3},
    {{{{"核定载质量", "****"}, {"核定载客", "*"}}}, 2},
};

}  // namespace

std::span<const Row> RecordRows() { return kRows; }

}  // namespace varnelo::tools
