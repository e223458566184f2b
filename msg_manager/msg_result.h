/* Result codes of the message manager. */
#ifndef MSG_RESULT_H
#define MSG_RESULT_H

#define IVRA_MSG_ERR_LOCK          0x4901u   /* the lock "MsgMgr" cannot be created */
#define IVRA_MSG_ERR_MODULE        0x4902u   /* module id 64 or above */
#define IVRA_MSG_ERR_DEPTH         0x4903u   /* queue depth 0 at registration */
#define IVRA_MSG_ERR_REGISTERED    0x4904u   /* the module is registered already */
#define IVRA_MSG_ERR_QUEUE_CREATE  0x4905u   /* the platform refused the queue */
#define IVRA_MSG_ERR_NULL          0x4908u   /* null message or null out-pointer */
#define IVRA_MSG_ERR_NO_QUEUE      0x4909u   /* receive on a module without a queue */
#define IVRA_MSG_ERR_QUEUE_WRITE   0x490Au   /* the queue write failed (full, or no queue) */
#define IVRA_MSG_ERR_EVENT         0x490Bu   /* the event cannot be raised */
#define IVRA_MSG_ERR_RECV          0x490Cu   /* no message within the time-out */
#define IVRA_MSG_ERR_SENDER        0x490Du   /* a request from the receiver itself or an unregistered module */

#endif
