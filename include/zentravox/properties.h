/** @file
 *  The numbers by which a host names properties.
 *
 *  A constant is its property's name in upper case. Each is listed with the type that it is stored in and, unless that
 *  is zero or the empty text, its default; "unlimited" is the largest value of the type. A property can be read and
 *  written as any other type too, and is converted. The numbers between the listed ones are unused.
 *
 *  Written by scripts/properties-header from the property tables. Do not edit.
 */
#ifndef ZENTRAVOX_PROPERTIES_H
#define ZENTRAVOX_PROPERTIES_H

/* clang-format off */

/** The properties of a virtual server. */
enum VirtualServerProperty {
    VIRTUALSERVER_UNIQUE_IDENTIFIER = 0,                             /**< string */
    VIRTUALSERVER_NAME = 1,                                          /**< string */
    VIRTUALSERVER_WELCOMEMESSAGE = 2,                                /**< string */
    VIRTUALSERVER_PLATFORM = 3,                                      /**< string */
    VIRTUALSERVER_VERSION = 4,                                       /**< string */
    VIRTUALSERVER_MAXCLIENTS = 5,                                    /**< uint */
    VIRTUALSERVER_PASSWORD = 6,                                      /**< string */
    VIRTUALSERVER_CLIENTSONLINE = 7,                                 /**< uint */
    VIRTUALSERVER_CHANNELSONLINE = 8,                                /**< uint */
    VIRTUALSERVER_CREATED = 9,                                       /**< uint64 */
    VIRTUALSERVER_UPTIME = 10,                                       /**< uint64 */
    VIRTUALSERVER_CODEC_ENCRYPTION_MODE = 11,                        /**< int */
    VIRTUALSERVER_ENCRYPTION_CIPHERS = 12,                           /**< string, "AES-256,AES-128" */
    VIRTUALSERVER_KEYPAIR = 21,                                      /**< string */
    VIRTUALSERVER_HOSTMESSAGE = 22,                                  /**< string */
    VIRTUALSERVER_HOSTMESSAGE_MODE = 23,                             /**< uint */
    VIRTUALSERVER_FILEBASE = 24,                                     /**< string, "files" */
    VIRTUALSERVER_DEFAULT_SERVER_GROUP = 25,                         /**< uint64 */
    VIRTUALSERVER_DEFAULT_CHANNEL_GROUP = 26,                        /**< uint64 */
    VIRTUALSERVER_FLAG_PASSWORD = 27,                                /**< bool */
    VIRTUALSERVER_DEFAULT_CHANNEL_ADMIN_GROUP = 28,                  /**< uint64 */
    VIRTUALSERVER_MAX_DOWNLOAD_TOTAL_BANDWIDTH = 29,                 /**< uint64, unlimited */
    VIRTUALSERVER_MAX_UPLOAD_TOTAL_BANDWIDTH = 30,                   /**< uint64, unlimited */
    VIRTUALSERVER_HOSTBANNER_URL = 31,                               /**< string */
    VIRTUALSERVER_HOSTBANNER_GFX_URL = 32,                           /**< string */
    VIRTUALSERVER_HOSTBANNER_GFX_INTERVAL = 33,                      /**< uint */
    VIRTUALSERVER_COMPLAIN_AUTOBAN_COUNT = 34,                       /**< uint, 5 */
    VIRTUALSERVER_COMPLAIN_AUTOBAN_TIME = 35,                        /**< uint, 1200 */
    VIRTUALSERVER_COMPLAIN_REMOVE_TIME = 36,                         /**< uint, 3600 */
    VIRTUALSERVER_MIN_CLIENTS_IN_CHANNEL_BEFORE_FORCED_SILENCE = 37, /**< uint, 100 */
    VIRTUALSERVER_PRIORITY_SPEAKER_DIMM_MODIFICATOR = 38,            /**< double, -18.0 */
    VIRTUALSERVER_ID = 39,                                           /**< uint64 */
    VIRTUALSERVER_ANTIFLOOD_POINTS_TICK_REDUCE = 40,                 /**< int, 5 */
    VIRTUALSERVER_ANTIFLOOD_POINTS_NEEDED_COMMAND_BLOCK = 41,        /**< int, 150 */
    VIRTUALSERVER_ANTIFLOOD_POINTS_NEEDED_IP_BLOCK = 42,             /**< int, 250 */
    VIRTUALSERVER_CLIENT_CONNECTIONS = 43,                           /**< uint64 */
    VIRTUALSERVER_QUERY_CLIENT_CONNECTIONS = 44,                     /**< uint64 */
    VIRTUALSERVER_HOSTBUTTON_TOOLTIP = 45,                           /**< string */
    VIRTUALSERVER_HOSTBUTTON_URL = 46,                               /**< string */
    VIRTUALSERVER_HOSTBUTTON_GFX_URL = 47,                           /**< string */
    VIRTUALSERVER_QUERYCLIENTSONLINE = 48,                           /**< uint */
    VIRTUALSERVER_DOWNLOAD_QUOTA = 49,                               /**< uint, unlimited */
    VIRTUALSERVER_UPLOAD_QUOTA = 50,                                 /**< uint, unlimited */
    VIRTUALSERVER_MONTH_BYTES_DOWNLOADED = 51,                       /**< uint64 */
    VIRTUALSERVER_MONTH_BYTES_UPLOADED = 52,                         /**< uint64 */
    VIRTUALSERVER_TOTAL_BYTES_DOWNLOADED = 53,                       /**< uint64 */
    VIRTUALSERVER_TOTAL_BYTES_UPLOADED = 54,                         /**< uint64 */
    VIRTUALSERVER_PORT = 55,                                         /**< int, -1 */
    VIRTUALSERVER_AUTOSTART = 56,                                    /**< bool, true */
    VIRTUALSERVER_NEEDED_IDENTITY_SECURITY_LEVEL = 58,               /**< int, 8 */
    VIRTUALSERVER_LOG_CLIENT = 59,                                   /**< bool */
    VIRTUALSERVER_LOG_QUERY = 60,                                    /**< bool */
    VIRTUALSERVER_LOG_CHANNEL = 61,                                  /**< bool */
    VIRTUALSERVER_LOG_PERMISSIONS = 62,                              /**< bool, true */
    VIRTUALSERVER_LOG_SERVER = 63,                                   /**< bool */
    VIRTUALSERVER_LOG_FILETRANSFER = 64,                             /**< bool */
    VIRTUALSERVER_MIN_CLIENT_VERSION = 65,                           /**< uint64, a build of 2013 */
    VIRTUALSERVER_NAME_PHONETIC = 66,                                /**< string */
    VIRTUALSERVER_ICON_ID = 67,                                      /**< uint64 */
    VIRTUALSERVER_RESERVED_SLOTS = 68,                               /**< uint */
    VIRTUALSERVER_TOTAL_PACKETLOSS_SPEECH = 69,                      /**< double */
    VIRTUALSERVER_TOTAL_PACKETLOSS_KEEPALIVE = 70,                   /**< double */
    VIRTUALSERVER_TOTAL_PACKETLOSS_CONTROL = 71,                     /**< double */
    VIRTUALSERVER_TOTAL_PACKETLOSS_TOTAL = 72,                       /**< double */
    VIRTUALSERVER_TOTAL_PING = 73,                                   /**< double */
    VIRTUALSERVER_IP = 74,                                           /**< string */
    VIRTUALSERVER_WEBLIST_ENABLED = 75,                              /**< bool, true */
    VIRTUALSERVER_AUTOGENERATED_PRIVILEGEKEY = 76,                   /**< string */
    VIRTUALSERVER_ASK_FOR_PRIVILEGEKEY = 77,                         /**< bool */
    VIRTUALSERVER_HOSTBANNER_MODE = 78,                              /**< int */
    VIRTUALSERVER_CHANNEL_TEMP_DELETE_DELAY_DEFAULT = 79,            /**< int */
    VIRTUALSERVER_MIN_ANDROID_VERSION = 80,                          /**< uint64, a build of 2013 */
    VIRTUALSERVER_MIN_IOS_VERSION = 81,                              /**< uint64, a build of 2013 */
    VIRTUALSERVER_MIN_WINPHONE_VERSION = 82,                         /**< uint64, a build of 2013 */
    VIRTUALSERVER_NICKNAME = 83,                                     /**< string */
    VIRTUALSERVER_PROTOCOL_VERIFY_KEYPAIR = 85,                      /**< string */
    VIRTUALSERVER_ANTIFLOOD_POINTS_NEEDED_PLUGIN_BLOCK = 86,         /**< int */
    VIRTUALSERVER_CAPABILITY_EXTENSIONS = 87,                        /**< string */
    VIRTUALSERVER_STORAGE_QUOTA = 88,                                /**< uint, unlimited */
    VIRTUALSERVER_WEBRTC_CERTIFICATE = 89,                           /**< string */
    VIRTUALSERVER_WEBRTC_PRIVATE_KEY = 90,                           /**< string */
    VIRTUALSERVER_UUID = 91,                                         /**< string */
    VIRTUALSERVER_ADMINISTRATIVE_DOMAIN = 92,                        /**< string */
    VIRTUALSERVER_CANONICAL_NAME = 93,                               /**< string */
    VIRTUALSERVER_MYZVID_CONNECT_ONLY = 94,                          /**< bool */
    VIRTUALSERVER_MAX_HOMEBASES = 95,                                /**< int, 64 */
    VIRTUALSERVER_HOMEBASE_STORAGE_QUOTA = 96,                       /**< uint, unlimited */
};

/** The properties of a channel. */
enum ChannelProperty {
    CHANNEL_NAME = 0,                             /**< string */
    CHANNEL_TOPIC = 1,                            /**< string */
    CHANNEL_DESCRIPTION = 2,                      /**< string */
    CHANNEL_PASSWORD = 3,                         /**< string */
    CHANNEL_CODEC = 4,                            /**< uint, CODEC_OPUS_VOICE */
    CHANNEL_CODEC_QUALITY = 5,                    /**< uint, 5 */
    CHANNEL_MAXCLIENTS = 6,                       /**< int, -1 */
    CHANNEL_MAXFAMILYCLIENTS = 7,                 /**< int, -1 */
    CHANNEL_ORDER = 8,                            /**< uint64 */
    CHANNEL_FLAG_PERMANENT = 9,                   /**< bool */
    CHANNEL_FLAG_SEMI_PERMANENT = 10,             /**< bool */
    CHANNEL_FLAG_DEFAULT = 11,                    /**< bool */
    CHANNEL_FLAG_PASSWORD = 12,                   /**< bool */
    CHANNEL_CODEC_LATENCY_FACTOR = 13,            /**< uint, 1 */
    CHANNEL_CODEC_IS_UNENCRYPTED = 14,            /**< bool, true */
    CHANNEL_SECURITY_SALT = 15,                   /**< string */
    CHANNEL_DELETE_DELAY = 16,                    /**< int */
    CHANNEL_UNIQUE_IDENTIFIER = 17,               /**< string */
    CHANNEL_FLAG_MAXCLIENTS_UNLIMITED = 23,       /**< bool, true */
    CHANNEL_FLAG_MAXFAMILYCLIENTS_UNLIMITED = 24, /**< bool, true */
    CHANNEL_FLAG_MAXFAMILYCLIENTS_INHERITED = 25, /**< bool */
    CHANNEL_FLAG_ARE_SUBSCRIBED = 26,             /**< bool */
    CHANNEL_FILEPATH = 27,                        /**< string */
    CHANNEL_NEEDED_TALK_POWER = 28,               /**< int */
    CHANNEL_FORCED_SILENCE = 29,                  /**< bool */
    CHANNEL_NAME_PHONETIC = 30,                   /**< string */
    CHANNEL_ICON_ID = 31,                         /**< uint64 */
    CHANNEL_BANNER_GFX_URL = 32,                  /**< string */
    CHANNEL_BANNER_MODE = 33,                     /**< int */
    CHANNEL_PERMISSION_HINTS = 34,                /**< int, -1 */
    CHANNEL_STORAGE_QUOTA = 35,                   /**< uint, unlimited */
};

/** The properties of a client. */
enum ClientProperty {
    CLIENT_UNIQUE_IDENTIFIER = 0,                   /**< string */
    CLIENT_NICKNAME = 1,                            /**< string */
    CLIENT_VERSION = 2,                             /**< string */
    CLIENT_PLATFORM = 3,                            /**< string */
    CLIENT_FLAG_TALKING = 4,                        /**< uint */
    CLIENT_INPUT_MUTED = 5,                         /**< uint */
    CLIENT_OUTPUT_MUTED = 6,                        /**< uint */
    CLIENT_OUTPUTONLY_MUTED = 7,                    /**< uint */
    CLIENT_INPUT_HARDWARE = 8,                      /**< uint */
    CLIENT_OUTPUT_HARDWARE = 9,                     /**< uint */
    CLIENT_INPUT_DEACTIVATED = 10,                  /**< uint */
    CLIENT_IDLE_TIME = 11,                          /**< uint64 */
    CLIENT_DEFAULT_CHANNEL = 12,                    /**< string */
    CLIENT_DEFAULT_CHANNEL_PASSWORD = 13,           /**< string */
    CLIENT_SERVER_PASSWORD = 14,                    /**< string */
    CLIENT_META_DATA = 15,                          /**< string */
    CLIENT_IS_MUTED = 16,                           /**< int */
    CLIENT_IS_RECORDING = 17,                       /**< int */
    CLIENT_VOLUME_MODIFICATOR = 18,                 /**< double */
    CLIENT_VERSION_SIGN = 19,                       /**< string */
    CLIENT_SECURITY_HASH = 20,                      /**< string */
    CLIENT_ENCRYPTION_CIPHERS = 21,                 /**< string, "AES-256,AES-128" */
    CLIENT_KEY_OFFSET = 28,                         /**< uint64 */
    CLIENT_LAST_VAR_REQUEST = 29,                   /**< uint64 */
    CLIENT_LOGIN_NAME = 30,                         /**< string */
    CLIENT_LOGIN_PASSWORD = 31,                     /**< string */
    CLIENT_DATABASE_ID = 32,                        /**< uint64 */
    CLIENT_CHANNEL_GROUP_ID = 33,                   /**< uint64 */
    CLIENT_SERVERGROUPS = 34,                       /**< string */
    CLIENT_CREATED = 35,                            /**< uint64 */
    CLIENT_LASTCONNECTED = 36,                      /**< uint64 */
    CLIENT_TOTALCONNECTIONS = 37,                   /**< uint */
    CLIENT_AWAY = 38,                               /**< uint */
    CLIENT_AWAY_MESSAGE = 39,                       /**< string */
    CLIENT_TYPE = 40,                               /**< uint */
    CLIENT_FLAG_AVATAR = 41,                        /**< string */
    CLIENT_TALK_POWER = 42,                         /**< int */
    CLIENT_TALK_REQUEST = 43,                       /**< uint64 */
    CLIENT_TALK_REQUEST_MSG = 44,                   /**< string */
    CLIENT_DESCRIPTION = 45,                        /**< string */
    CLIENT_IS_TALKER = 46,                          /**< int */
    CLIENT_MONTH_BYTES_UPLOADED = 47,               /**< uint64 */
    CLIENT_MONTH_BYTES_DOWNLOADED = 48,             /**< uint64 */
    CLIENT_TOTAL_BYTES_UPLOADED = 49,               /**< uint64 */
    CLIENT_TOTAL_BYTES_DOWNLOADED = 50,             /**< uint64 */
    CLIENT_IS_PRIORITY_SPEAKER = 51,                /**< uint */
    CLIENT_UNREAD_MESSAGES = 52,                    /**< uint */
    CLIENT_NICKNAME_PHONETIC = 53,                  /**< string */
    CLIENT_NEEDED_SERVERQUERY_VIEW_POWER = 54,      /**< int */
    CLIENT_DEFAULT_TOKEN = 55,                      /**< string */
    CLIENT_ICON_ID = 56,                            /**< uint64 */
    CLIENT_IS_CHANNEL_COMMANDER = 57,               /**< uint */
    CLIENT_COUNTRY = 58,                            /**< string */
    CLIENT_CHANNEL_GROUP_INHERITED_CHANNEL_ID = 59, /**< uint64 */
    CLIENT_BADGES = 60,                             /**< string */
    CLIENT_MYZENTRAVOX_ID = 61,                     /**< string */
    CLIENT_INTEGRATIONS = 62,                       /**< string */
    CLIENT_ACTIVE_INTEGRATIONS_INFO = 63,           /**< string */
    CLIENT_MYZENTRAVOX_AVATAR = 64,                 /**< string */
    CLIENT_SIGNED_BADGES = 65,                      /**< string */
    CLIENT_PERMISSION_HINTS = 66,                   /**< int, -1 */
    CLIENT_USER_TAG = 67,                           /**< string */
};

/** The properties of a connection: its addresses and traffic statistics. */
enum ConnectionProperty {
    CONNECTION_PING = 0,                                      /**< double */
    CONNECTION_PING_DEVIATION = 1,                            /**< double */
    CONNECTION_CONNECTED_TIME = 2,                            /**< uint64 */
    CONNECTION_IDLE_TIME = 3,                                 /**< uint64 */
    CONNECTION_CLIENT_IP = 4,                                 /**< string, the wildcard addresses */
    CONNECTION_CLIENT_PORT = 5,                               /**< uint */
    CONNECTION_SERVER_IP = 6,                                 /**< string, the wildcard addresses */
    CONNECTION_SERVER_PORT = 7,                               /**< uint */
    CONNECTION_PACKETS_SENT_SPEECH = 8,                       /**< uint64 */
    CONNECTION_PACKETS_SENT_KEEPALIVE = 9,                    /**< uint64 */
    CONNECTION_PACKETS_SENT_CONTROL = 10,                     /**< uint64 */
    CONNECTION_PACKETS_SENT_TOTAL = 11,                       /**< uint64 */
    CONNECTION_BYTES_SENT_SPEECH = 12,                        /**< uint64 */
    CONNECTION_BYTES_SENT_KEEPALIVE = 13,                     /**< uint64 */
    CONNECTION_BYTES_SENT_CONTROL = 14,                       /**< uint64 */
    CONNECTION_BYTES_SENT_TOTAL = 15,                         /**< uint64 */
    CONNECTION_PACKETS_RECEIVED_SPEECH = 16,                  /**< uint64 */
    CONNECTION_PACKETS_RECEIVED_KEEPALIVE = 17,               /**< uint64 */
    CONNECTION_PACKETS_RECEIVED_CONTROL = 18,                 /**< uint64 */
    CONNECTION_PACKETS_RECEIVED_TOTAL = 19,                   /**< uint64 */
    CONNECTION_BYTES_RECEIVED_SPEECH = 20,                    /**< uint64 */
    CONNECTION_BYTES_RECEIVED_KEEPALIVE = 21,                 /**< uint64 */
    CONNECTION_BYTES_RECEIVED_CONTROL = 22,                   /**< uint64 */
    CONNECTION_BYTES_RECEIVED_TOTAL = 23,                     /**< uint64 */
    CONNECTION_PACKETLOSS_SPEECH = 24,                        /**< double */
    CONNECTION_PACKETLOSS_KEEPALIVE = 25,                     /**< double */
    CONNECTION_PACKETLOSS_CONTROL = 26,                       /**< double */
    CONNECTION_PACKETLOSS_TOTAL = 27,                         /**< double */
    CONNECTION_SERVER2CLIENT_PACKETLOSS_SPEECH = 28,          /**< double */
    CONNECTION_SERVER2CLIENT_PACKETLOSS_KEEPALIVE = 29,       /**< double */
    CONNECTION_SERVER2CLIENT_PACKETLOSS_CONTROL = 30,         /**< double */
    CONNECTION_SERVER2CLIENT_PACKETLOSS_TOTAL = 31,           /**< double */
    CONNECTION_CLIENT2SERVER_PACKETLOSS_SPEECH = 32,          /**< double */
    CONNECTION_CLIENT2SERVER_PACKETLOSS_KEEPALIVE = 33,       /**< double */
    CONNECTION_CLIENT2SERVER_PACKETLOSS_CONTROL = 34,         /**< double */
    CONNECTION_CLIENT2SERVER_PACKETLOSS_TOTAL = 35,           /**< double */
    CONNECTION_BANDWIDTH_SENT_LAST_SECOND_SPEECH = 36,        /**< uint64 */
    CONNECTION_BANDWIDTH_SENT_LAST_SECOND_KEEPALIVE = 37,     /**< uint64 */
    CONNECTION_BANDWIDTH_SENT_LAST_SECOND_CONTROL = 38,       /**< uint64 */
    CONNECTION_BANDWIDTH_SENT_LAST_SECOND_TOTAL = 39,         /**< uint64 */
    CONNECTION_BANDWIDTH_SENT_LAST_MINUTE_SPEECH = 40,        /**< uint64 */
    CONNECTION_BANDWIDTH_SENT_LAST_MINUTE_KEEPALIVE = 41,     /**< uint64 */
    CONNECTION_BANDWIDTH_SENT_LAST_MINUTE_CONTROL = 42,       /**< uint64 */
    CONNECTION_BANDWIDTH_SENT_LAST_MINUTE_TOTAL = 43,         /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_SECOND_SPEECH = 44,    /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_SECOND_KEEPALIVE = 45, /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_SECOND_CONTROL = 46,   /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_SECOND_TOTAL = 47,     /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_MINUTE_SPEECH = 48,    /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_MINUTE_KEEPALIVE = 49, /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_MINUTE_CONTROL = 50,   /**< uint64 */
    CONNECTION_BANDWIDTH_RECEIVED_LAST_MINUTE_TOTAL = 51,     /**< uint64 */
    CONNECTION_FILETRANSFER_BANDWIDTH_SENT = 62,              /**< uint64 */
    CONNECTION_FILETRANSFER_BANDWIDTH_RECEIVED = 63,          /**< uint64 */
    CONNECTION_FILETRANSFER_BYTES_RECEIVED_TOTAL = 64,        /**< uint64 */
    CONNECTION_FILETRANSFER_BYTES_SENT_TOTAL = 65,            /**< uint64 */
};

/* clang-format on */

#endif /* ZENTRAVOX_PROPERTIES_H */
