// The Query box's texts. This file is compiled with GBK as the execution character set, so
// the literals below are GBK bytes in the program; VARNELO_CONTACT_NUMBER (digits only, set
// when the tool is built) ends the message.
#include "query.h"

namespace varnelo {

const char QueryCaption[] = "详情";
const char QueryMessage[] = "详情咨询\r\nQQ:" VARNELO_CONTACT_NUMBER;

}  // namespace varnelo
