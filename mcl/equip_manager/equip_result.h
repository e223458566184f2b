/*
 * Result codes of the equipment manager (0x21xx, 0x22xx) and of the signal
 * expression evaluator (0x34xx). Every operation of the equipment manager,
 * its record files, its signal data blocks and its evaluator answers 0 or
 * one of these. Some values are shared by two kinds of file (the record
 * files and the instance settings files); the names say which is meant.
 */
#ifndef EQUIP_RESULT_H
#define EQUIP_RESULT_H

/* ---- general ---- */
#define EQM_OK                        0x0000u
#define EQM_ERR_NO_MEMORY             0x2117u   /* allocation failed */
#define EQM_ERR_OUT_OF_RANGE          0x2128u   /* an outside set of a value out of its limits */

/* ---- equipment info list and file access ---- */
#define EQM_ERR_FILE_OPEN             0x2103u   /* a file cannot be opened for reading and writing */
#define EQM_ERR_FILE_READ             0x2104u   /* a header or slot read is short */
#define EQM_ERR_FILE_WRITE            0x2105u   /* a header or slot write is short */
#define EQM_ERR_INFO_INDEX            0x2108u   /* get: index 0 or above the count */
#define EQM_ERR_INFO_CREATE_WRITE     0x213Eu   /* creation: the header cannot be written */
#define EQM_ERR_INFO_CREATE           0x2142u   /* creation: the file cannot be created */
#define EQM_ERR_INFO_RESET            0x21DDu   /* reset: the file cannot be deleted */
#define EQM_ERR_INFO_BAD_RECORD       0x220Du   /* add: equipment id or type id 0 */
#define EQM_ERR_INFO_SIZE             0x220Eu   /* file size is not 8 + 26 x k */
#define EQM_ERR_INFO_NO_SLOT          0x220Fu   /* the index-th used slot does not exist */
#define EQM_ERR_INFO_DELETE_INDEX     0x2211u   /* delete: index 0 or above the count */

/* ---- factory and instance tables ---- */
#define EQM_ERR_DELETE_EMPTY          0x210Eu   /* delete: null pointer or no instance */
#define EQM_ERR_ID_TABLE_FULL         0x210Fu   /* new id: 80 instances present */
#define EQM_ERR_RELATION_ABSENT       0x212Bu   /* relation: an id is not present */
#define EQM_ERR_FACTORY_NULL          0x2143u
#define EQM_ERR_FACTORY_FULL          0x2144u   /* 80 factories registered */
#define EQM_ERR_EQUIP_FULL            0x2145u   /* 80 instances present */
#define EQM_ERR_EQUIP_NULL            0x2146u
#define EQM_ERR_EQUIP_NOT_IN_TABLE    0x2147u
#define EQM_ERR_RELATION_FULL         0x2148u
#define EQM_ERR_EQUIP_ABSENT          0x214Fu   /* no instance with that equipment id */
#define EQM_ERR_TYPE_INDEX_ZERO       0x2151u
#define EQM_ERR_TYPE_INDEX_BEYOND     0x2152u
#define EQM_ERR_EXPR_SIG_TYPE         0x2153u   /* expression reference to a signal of another data type */
#define EQM_ERR_INFO_ABSENT           0x2182u   /* info of an absent equipment */
#define EQM_ERR_EQUIP_BAD_IDS         0x21A6u   /* equipment id 0 or type id not above 0x8000 */
#define EQM_ERR_EQUIP_ID_TAKEN        0x21A7u
#define EQM_ERR_FACTORY_TYPES         0x21A8u   /* type list empty, unreadable or a type not above 0x8000 */
#define EQM_ERR_TYPE_NOT_REGISTERED   0x21BDu
#define EQM_ERR_NO_REPORT_HOOK        0x21BFu
#define EQM_ERR_RELATION_SELF         0x21DBu
#define EQM_ERR_RANGE_BAD             0x21FBu   /* id range not within 0x5000..0x7FFF or first not below last */
#define EQM_ERR_RANGE_OVERLAP         0x21FCu
#define EQM_ERR_RANGE_FULL            0x21FDu
#define EQM_ERR_NO_FACTORY_FOR_TYPE   0x21FFu
#define EQM_ERR_RANGE_UNKNOWN         0x2204u   /* new id in a range that no registered range holds */
#define EQM_ERR_RANGE_EXHAUSTED       0x2205u

/* ---- messages of module 1 ---- */
#define EQM_ERR_MSG_CLASS             0x2110u   /* a message class module 1 does not serve */
#define EQM_ERR_MSG_TYPE              0x2111u   /* a type without handler within a served class */
#define EQM_ERR_PORT_MSG_UNROUTED     0x2112u   /* a port type that is not routed to equipment */
#define EQM_ERR_MSG_SHORT             0x2113u   /* the payload is shorter than its counts and lengths say */
#define EQM_ERR_TOO_MANY_EQUIPS       0x2115u   /* more than 80 instances present */
#define EQM_ERR_MSG_ALLOC             0x2116u   /* an answer or report message cannot be had */
#define EQM_ERR_NO_FACTORY_MSG        0x2119u   /* no factory makes the addressed type */
#define EQM_ERR_UNKNOWN_EQUIP         0x211Au   /* no present instance has the addressed id */
#define EQM_ERR_NO_VISIBLE_TYPE       0x213Cu   /* equipment list: no type is visible to the module */
#define EQM_ERR_VALUES_EMPTY          0x213Du   /* signal values asked for no signal */
#define EQM_ERR_EXPR_REQ_EMPTY        0x214Au   /* expression request without expression */
#define EQM_ERR_EXPR_REQ_LONG         0x214Bu   /* an expression text above 300 bytes */
#define EQM_ERR_TYPE_EQUIPS_FULL      0x2150u   /* 80 or more instances of one type */
#define EQM_ERR_ALARM_REQ_EMPTY       0x2154u   /* alarm enable request without entry */
#define EQM_ERR_INFO_REQ              0x21A5u   /* equipment info request that cannot be served */
#define EQM_ERR_NO_EVALUATOR          0x21A3u
#define EQM_ERR_RELATION_ANSWER_LONG  0x221Au   /* alarm relations would not fit one answer */

/* ---- set requests, queries and subscriptions of one equipment ---- */
#define EQM_ERR_SET_SIG_ABSENT        0x2124u   /* a listed signal does not exist */
#define EQM_ERR_SET_NOT_SETTING       0x2125u   /* a listed signal is no setting, or its length differs */
#define EQM_ERR_SET_PENDING           0x2126u   /* a request for the signal is pending already */
#define EQM_ERR_SET_NO_BLOCKS         0x2127u
#define EQM_ERR_SET_CHECK_EXPR        0x2129u   /* a check expression did not give 1 */
#define EQM_ERR_QUERY_EMPTY           0x215Cu   /* query or value report of no signal */
#define EQM_ERR_SET_MODEL_CHECK       0x215Du   /* the model's check refused the request */
#define EQM_ERR_SET_SYNC_REFUSED      0x215Eu   /* a synchronous model refused; the request is answered */
#define EQM_ERR_SUB_MODULE            0x2161u   /* subscription from module 0 (or no module at all) */
#define EQM_ERR_SUB_SIG_ABSENT        0x2162u
#define EQM_ERR_SUB_NODE_MEMORY       0x2163u   /* no memory for a subscription node */
#define EQM_ERR_FINISH_NOT_PENDING    0x216Eu
#define EQM_ERR_INT_MODEL_CHECK       0x2173u   /* internal request: the model's check refused */
#define EQM_ERR_INT_MODEL_REFUSED     0x2174u   /* internal request: the asynchronous model refused */

/* ---- change reports and subscriptions ---- */
#define EQM_ERR_REPORT_KIND           0x21AEu   /* type report of an unknown kind */
#define EQM_ERR_REPORT_NO_PROCESSOR   0x21BCu   /* registration objects without report processor or tables */
#define EQM_ERR_REG_MODULE            0x2156u   /* type subscription from module 0 (or no module at all) */
#define EQM_ERR_REG_NO_SIGS           0x2157u
#define EQM_ERR_SHIELD_EMPTY          0x21BEu

/* ---- IO resources ---- */
#define IORES_ERR_REGISTER_ARG        0x217Au   /* no items, a null item list, or an item without indexes */
#define IORES_ERR_NO_MEMORY           0x217Bu
#define IORES_ERR_NOT_REGISTERED      0x217Du   /* the kind or the index is not registered */
#define IORES_ERR_REFUSED             0x217Eu   /* the admission table refuses the mode */
#define IORES_ERR_NO_OWNER            0x217Fu
#define IORES_ERR_NOT_OWNER           0x2184u   /* the releasing owner does not hold the item */
#define IORES_ERR_MODE                0x2185u   /* the release names another mode than the item's */

/* ---- manager ---- */
#define EQM_ERR_RESET_FILE            0x2165u   /* the settings file exists but cannot be removed */
#define EQM_ERR_NO_ALARM_DEFS         0x21C2u   /* alarm definitions do not exist */
#define EQM_ERR_EXPR_NO_EQUIP         0x2213u
#define EQM_ERR_EXPR_NO_REL_TABLE     0x2214u
#define EQM_ERR_EXPR_REL_INDEX        0x2215u
#define EQM_ERR_EXPR_REF_ABSENT       0x2216u

/* ---- equipment base and signal data block ---- */
#define EQM_ERR_SIG_ABSENT_SET        0x211Cu   /* set: signal absent */
#define EQM_ERR_PORT_MSG_TYPE         0x211Du   /* message type not handled by one equipment */
#define EQM_ERR_NULL_VALUE            0x213Au
#define EQM_ERR_SIG_KIND              0x213Bu   /* kind other than sampled and setting */
#define EQM_ERR_SIG_ABSENT_LEN        0x214Du
#define EQM_ERR_SIG_ABSENT_DESC       0x214Eu
#define EQM_ERR_NO_DESC_TABLE         0x2177u
#define EQM_ERR_PORT_MSG_BUSY         0x2196u   /* port traffic for a busy equipment */
#define EQM_ERR_LIMIT_EXPR            0x21FAu   /* setting range check by expressions failed */
#define EQM_SAMPLE_HELD_BACK          3u        /* a debounced sample is held back */

/* ---- instance settings files ---- */
#define EQM_ERR_CFG_OPEN_PATH         0x2103u   /* a file at a given path cannot be opened */
#define EQM_ERR_CFG_SEARCH_SHORT      0x212Du   /* record head short while searching */
#define EQM_ERR_CFG_CREATE_WRITE      0x2167u   /* new file: head not fully written */
#define EQM_ERR_CFG_CREATE            0x2168u   /* new file cannot be opened in mode "a+" */
#define EQM_ERR_CFG_LOAD_SHORT        0x216Au   /* record head or value short while loading */
#define EQM_ERR_CFG_NO_RECORD         0x216Du
#define EQM_ERR_CFG_WRITE             0x2170u   /* a write is short, or the file would outgrow its 16-bit length */
#define EQM_ERR_CFG_VALUE_SHORT       0x2172u
#define EQM_ERR_CFG_OPEN              0x2178u   /* own file cannot be opened in mode "r+" */
#define EQM_ERR_CFG_HEAD_SHORT        0x2179u
#define EQM_ERR_CFG_TYPE              0x21B0u   /* head's type id differs */
#define EQM_ERR_CFG_CHECK_SHORT       0x21B1u   /* record head short while checking */
#define EQM_ERR_CFG_SHORT_REMOVE      0x21DCu   /* a too short file cannot be removed */
#define EQM_ERR_CFG_LENGTH            0x221Cu   /* records do not add up to the head's data length */
#define EQM_ERR_CFG_SIG_ABSENT        0x2223u
#define EQM_ERR_CFG_SIG_LENGTH        0x2224u
#define EQM_ERR_CFG_VERSION           0x2225u

/* ---- record files ---- */
#define EQM_ERR_REC_COUNT_READ        0x2104u   /* layout B: the count cannot be read */
#define EQM_ERR_REC_NOT_SET           0x219Au   /* no descriptor, key not set, null argument */
#define EQM_ERR_REC_INIT              0x219Bu
#define EQM_ERR_REC_NAME_LONG         0x219Cu
#define EQM_ERR_REC_KIND              0x219Du
#define EQM_ERR_REC_REMOVE            0x21A2u
#define EQM_ERR_REC_KEY_LONG          0x21A4u
#define EQM_ERR_REC_B_SHORT           0x21AFu
#define EQM_ERR_REC_B_SIZE            0x21B1u
#define EQM_ERR_REC_B_ABSENT          0x21C7u
#define EQM_ERR_REC_B_DATA_SHORT      0x21C8u
#define EQM_ERR_REC_KEY_WRITE         0x21C9u
#define EQM_ERR_REC_B_DATA_WRITE      0x21CAu
#define EQM_ERR_REC_B_COUNT_READ      0x21CBu
#define EQM_ERR_REC_B_COUNT_WRITE     0x21CCu
#define EQM_ERR_REC_B_RECORD_READ     0x21CDu
#define EQM_ERR_REC_A_HEAD            0x21CFu
#define EQM_ERR_REC_MISSING           0x21D3u
#define EQM_ERR_REC_OPEN              0x21D6u
#define EQM_ERR_REC_CREATE            0x21D7u
#define EQM_ERR_REC_CREATE_HEAD       0x21D8u
#define EQM_ERR_REC_CREATE_COUNT      0x21D9u
#define EQM_ERR_REC_A_MEMORY          0x21EAu
#define EQM_ERR_REC_A_READ            0x21EBu
#define EQM_ERR_REC_A_WRITE           0x21ECu
#define EQM_ERR_REC_A_END_WRITE       0x21EDu
#define EQM_ERR_REC_A_END_READ        0x21EEu
#define EQM_ERR_REC_A_KEY_WRITE       0x21EFu
#define EQM_ERR_REC_A_LEN_WRITE       0x21F0u
#define EQM_ERR_REC_A_DATA_WRITE      0x21F1u
#define EQM_ERR_REC_A_SEEK            0x21F3u
#define EQM_ERR_REC_A_KEY_READ        0x21F4u
#define EQM_ERR_REC_A_LEN_READ        0x21F5u
#define EQM_ERR_REC_A_INDEX           0x21F6u
#define EQM_ERR_REC_A_WALK            0x21F7u
#define EQM_ERR_REC_A_ABSENT          0x21F8u
#define EQM_ERR_REC_CREATE_END        0x21F9u
#define EQM_ERR_REC_NO_CALLBACK       0x220Cu
#define EQM_ERR_REC_B_COUNT           0x221Cu
#define EQM_ERR_REC_B_HEAD            0x221Du
#define EQM_ERR_REC_A_END             0x2220u
#define EQM_ERR_REC_PATH              0x2227u

/* ---- alarm definitions, alarm block, enables and relations ---- */
#define EQM_ERR_ALARM_TYPE_UNKNOWN    0x2191u   /* no alarm definitions for the type */
#define EQM_ERR_ALARM_ARGS            0x2197u   /* no rows, no count, type id or equipment id 0 */
#define EQM_ERR_ALARM_BLOCK_MEMORY    0x2198u   /* no memory for an alarm block */
#define EQM_ERR_ALARM_TYPES_FULL      0x2199u   /* the table of 30 types is taken */
#define EQM_ERR_ALARM_SET_EMPTY       0x21B3u   /* 0x0141/0x0145 without entry */
#define EQM_ERR_ALARM_GET_EMPTY       0x21C5u   /* 0x0143/0x0146 without entry */
#define EQM_ERR_ALARM_ORDER_ABSENT    0x21C6u   /* the alarm id is not in the type */
#define EQM_ERR_ALARM_INIT_NULL       0x2226u
#define EQM_ERR_ALARM_NO_DEFS         0x21DAu   /* the alarm block finds no alarm definitions */
#define EQM_ERR_ENABLE_ABSENT         0x21ABu   /* the alarm id is in no enable table */
#define EQM_ERR_ENABLE_NO_TABLES      0x21ACu
#define EQM_ERR_ENABLE_VALUE          0x220Bu   /* an enable above 1 */
#define EQM_ERR_RELATION_NO_HEADS     0x2218u
#define EQM_ERR_RELATION_HEAD_ABSENT  0x2219u
#define EQM_ERR_RELATION_SLOTS        0x221Bu   /* the non-empty slots do not number the count */
#define EQM_ERR_RELATION_REBUILD      0x221Eu   /* rebuild without heads */

/* ---- file service, configuration export and import ---- */
#define EQM_FILE_REFUSED              3u        /* file service: a path outside the writable areas */
#define EQM_ERR_PATH_REFUSED          0x2192u   /* a path outside the areas a requester may name */
#define EQM_ERR_COPY                  4u        /* a copy that failed */
#define EQM_ERR_EXPORT_SETTINGS_NAME  0x2180u   /* settings export name above 100 characters */
#define EQM_ERR_EXPORT_ITEM_NAME      0x2181u   /* item export name above 100 characters */
#define EQM_ERR_EXPORT_ITEM_DEST      0x2189u   /* item destination of 160 characters or more */
#define EQM_ERR_EXPORT_SETTINGS_DEST  0x218Au
#define EQM_ERR_EXPORT_DIR_LONG       0x21E3u   /* receiving directory of 150 bytes or more */
#define EQM_ERR_EXPORT_ITEM_UNKNOWN   0x21C3u
#define EQM_ERR_IMPORT_DIR_OPEN       0x218Bu
#define EQM_ERR_IMPORT_AMBIGUOUS      0x218Cu   /* more than one file matches */
#define EQM_ERR_IMPORT_NO_FILE        0x218Du
#define EQM_ERR_IMPORT_NAME_LONG      0x218Fu
#define EQM_ERR_IMPORT_DIR_LONG       0x21C4u
#define EQM_ERR_IMPORT_RESUME         0x2121u
#define EQM_ERR_IMPORT_MODEL          0x2122u
#define EQM_ERR_IMPORT_FILE           0xFFFFu   /* a found file failed its check or could not be put in place */

/* ---- signal expressions ---- */
#define SIGEXPR_ERR_EMPTY             0x3401u   /* empty text, or the text ends where a term must follow */
#define SIGEXPR_ERR_NULL              0x3402u   /* null text, missing value callback, VI without object */
#define SIGEXPR_ERR_OPERAND           0x3403u   /* operand types or values the operation cannot take (also division by zero) */
#define SIGEXPR_ERR_OPERATOR          0x3404u   /* operator code without operation, or nesting too deep */
#define SIGEXPR_ERR_NO_DT             0x3405u   /* DT without object */

#endif
