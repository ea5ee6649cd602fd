/** @file
 *  The error codes of the server and the client library.
 *
 *  Every function of both libraries returns one of these as an `unsigned int`, and the server's replies to commands
 *  carry them. ERROR_ok (0) is success. Bits 8 to 15 of a code are its group. The codes travel on the wire and never
 *  change.
 */
#ifndef ZENTRAVOX_ERRORS_H
#define ZENTRAVOX_ERRORS_H

/** Every error as X(code, name, text), in the order of the codes. The constant for a row is ERROR_<name>.
 *
 *  A name is its text in lower case with underscores. Where a text repeats, the lowest code has the plain name and the
 *  others append their code. A code that is not listed reads "unknown error code".
 */
/* clang-format off */
#define ZVX_ERROR_LIST(X) \
    /* General */ \
    X(0x0000, ok, "ok") \
    X(0x0001, undefined_error, "undefined error") \
    X(0x0002, not_implemented, "not implemented") \
    X(0x0003, ok_0x0003, "ok") \
    X(0x0004, ok_0x0004, "ok") \
    X(0x0006, out_of_memory, "out of memory") \
    X(0x0007, canceled, "canceled") \
    /* Commands and network ports */ \
    X(0x0100, command_not_found, "command not found") \
    X(0x0101, unable_to_bind_network_port, "unable to bind network port") \
    X(0x0102, no_network_port_available, "no network port available") \
    X(0x0103, port_already_in_use, "port already in use") \
    /* Clients */ \
    X(0x0200, invalid_client_id, "invalid clientID") \
    X(0x0201, nickname_is_already_in_use, "nickname is already in use") \
    X(0x0202, invalid_error_code, "invalid error code") \
    X(0x0203, max_clients_protocol_limit_reached, "max clients protocol limit reached") \
    X(0x0204, invalid_client_type, "invalid client type") \
    X(0x0205, already_subscribed, "already subscribed") \
    X(0x0206, not_logged_in, "not logged in") \
    X(0x0207, could_not_validate_client_identity, "could not validate client identity") \
    X(0x0208, invalid_loginname_or_password, "invalid loginname or password") \
    X(0x0209, too_many_clones_already_connected, "too many clones already connected") \
    X(0x020a, client_version_outdated_please_update, "client version outdated, please update") \
    X(0x020b, client_is_online, "client is online") \
    X(0x020c, client_is_flooding, "client is flooding") \
    X(0x020d, client_is_modified, "client is modified") \
    X(0x020e, can_not_verify_client_at_this_moment, "can not verify client at this moment") \
    X(0x020f, client_is_not_permitted_to_log_in, "client is not permitted to log in") \
    X(0x0210, client_is_not_subscribed_to_the_channel, "client is not subscribed to the channel") \
    /* Channels */ \
    X(0x0300, invalid_channel_id, "invalid channelID") \
    X(0x0301, max_channels_protocol_limit_reached, "max channels protocol limit reached") \
    X(0x0302, already_member_of_channel, "already member of channel") \
    X(0x0303, channel_name_is_already_in_use, "channel name is already in use") \
    X(0x0304, channel_not_empty, "channel not empty") \
    X(0x0305, can_not_delete_default_channel, "can not delete default channel") \
    X(0x0306, default_channel_requires_permanent, "default channel requires permanent") \
    X(0x0307, invalid_channel_flags, "invalid channel flags") \
    X(0x0308, permanent_channel_can_not_be_child_of_non_permanent_channel, \
      "permanent channel can not be child of non permanent channel") \
    X(0x0309, channel_maxclient_reached, "channel maxclient reached") \
    X(0x030a, channel_maxfamily_reached, "channel maxfamily reached") \
    X(0x030b, invalid_channel_order, "invalid channel order") \
    X(0x030c, channel_does_not_support_filetransfers, "channel does not support filetransfers") \
    X(0x030d, invalid_channel_password, "invalid channel password") \
    X(0x030e, channel_is_private_channel, "channel is private channel") \
    X(0x030f, invalid_security_hash_supplied_by_client, "invalid security hash supplied by client") \
    /* Virtual servers */ \
    X(0x0400, invalid_server_id, "invalid serverID") \
    X(0x0401, server_is_running, "server is running") \
    X(0x0402, server_is_shutting_down, "server is shutting down") \
    X(0x0403, server_maxclient_reached, "server maxclient reached") \
    X(0x0404, invalid_server_password, "invalid server password") \
    X(0x0405, deployment_active, "deployment active") \
    X(0x0406, unable_to_stop_own_server_in_your_connection_class, \
      "unable to stop own server in your connection class") \
    X(0x0407, server_is_virtual, "server is virtual") \
    X(0x0409, server_is_not_running, "server is not running") \
    X(0x040a, server_is_booting_up, "server is booting up") \
    X(0x040b, server_got_an_invalid_status_for_this_operation, "server got an invalid status for this operation") \
    X(0x040c, server_modal_quit, "server modal quit") \
    X(0x040d, server_version_is_too_old_for_command, "server version is too old for command") \
    X(0x040e, server_is_already_running_under_a_different_server_id, \
      "server is already running under a different serverID") \
    X(0x040f, the_time_difference_between_server_and_client_is_too_large, \
      "the time difference between server and client is too large") \
    /* Database */ \
    X(0x0500, database_error, "database error") \
    X(0x0501, database_empty_result_set, "database empty result set") \
    X(0x0502, database_duplicate_entry, "database duplicate entry") \
    X(0x0503, database_no_modifications, "database no modifications") \
    X(0x0504, database_invalid_constraint, "database invalid constraint") \
    X(0x0505, database_reinvoke_command, "database reinvoke command") \
    /* Command parameters */ \
    X(0x0600, invalid_quote, "invalid quote") \
    X(0x0601, invalid_parameter_count, "invalid parameter count") \
    X(0x0602, invalid_parameter, "invalid parameter") \
    X(0x0603, parameter_not_found, "parameter not found") \
    X(0x0604, convert_error, "convert error") \
    X(0x0605, invalid_parameter_size, "invalid parameter size") \
    X(0x0606, missing_required_parameter, "missing required parameter") \
    X(0x0607, invalid_checksum, "invalid checksum") \
    /* Connection and library state */ \
    X(0x0700, virtual_server_got_a_critical_error, "virtual server got a critical error") \
    X(0x0701, connection_lost, "Connection lost") \
    X(0x0702, not_connected, "not connected") \
    X(0x0703, no_cached_connection_info, "no cached connection info") \
    X(0x0704, currently_not_possible, "currently not possible") \
    X(0x0705, failed_connection_initialization, "failed connection initialization") \
    X(0x0706, could_not_resolve_hostname, "could not resolve hostname") \
    X(0x0707, invalid_server_connection_handler_id, "invalid server connection handler ID") \
    X(0x0708, could_not_initialize_input_manager, "could not initialize Input Manager") \
    X(0x0709, client_library_not_initialized, "client library not initialized") \
    X(0x070a, server_library_not_initialized, "server library not initialized") \
    X(0x070b, too_many_whisper_targets, "too many whisper targets") \
    X(0x070c, no_whisper_targets_found, "no whisper targets found") \
    X(0x070d, trying_to_connect_to_a_server_with_an_unsupported_ip_protocol, \
      "trying to connect to a server with an unsupported ip protocol") \
    X(0x070e, negotiation_of_the_encryption_cipher_failed, "negotiation of the encryption cipher failed") \
    /* File transfer */ \
    X(0x0800, invalid_file_name, "invalid file name") \
    X(0x0801, invalid_file_permissions, "invalid file permissions") \
    X(0x0802, file_already_exists, "file already exists") \
    X(0x0803, file_not_found, "file not found") \
    X(0x0804, file_input_output_error, "file input/output error") \
    X(0x0805, invalid_file_transfer_id, "invalid file transfer ID") \
    X(0x0806, invalid_file_path, "invalid file path") \
    X(0x0807, no_files_available, "no files available") \
    X(0x0808, overwrite_excludes_resume, "overwrite excludes resume") \
    X(0x0809, invalid_file_size, "invalid file size") \
    X(0x080a, file_already_in_use, "file already in use") \
    X(0x080b, could_not_open_file_transfer_connection, "could not open file transfer connection") \
    X(0x080c, no_space_left_on_device_disk_full, "no space left on device (disk full?)") \
    X(0x080d, file_exceeds_file_systems_maximum_file_size, "file exceeds file system's maximum file size") \
    X(0x080e, file_transfer_connection_timeout, "file transfer connection timeout") \
    X(0x080f, lost_file_transfer_connection, "lost file transfer connection") \
    X(0x0810, file_exceeds_supplied_file_size, "file exceeds supplied file size") \
    X(0x0811, file_transfer_complete, "file transfer complete") \
    X(0x0812, file_transfer_canceled, "file transfer canceled") \
    X(0x0813, file_transfer_interrupted, "file transfer interrupted") \
    X(0x0814, file_transfer_server_quota_exceeded, "file transfer server quota exceeded") \
    X(0x0815, file_transfer_client_quota_exceeded, "file transfer client quota exceeded") \
    X(0x0816, file_transfer_reset, "file transfer reset") \
    X(0x0817, file_transfer_limit_reached, "file transfer limit reached") \
    X(0x0818, file_transfer_storage_class_invalid, "file transfer storage class invalid") \
    X(0x0819, image_dimensions_not_accepted, "image dimensions not accepted") \
    X(0x081a, file_transfer_channel_quota_exceeded, "file transfer channel quota exceeded") \
    /* Sound */ \
    X(0x0900, preprocessor_disabled, "preprocessor disabled") \
    X(0x0901, internal_preprocessor, "internal preprocessor") \
    X(0x0902, internal_encoder, "internal encoder") \
    X(0x0903, internal_playback, "internal playback") \
    X(0x0904, no_capture_device_available, "no capture device available") \
    X(0x0905, no_playback_device_available, "no playback device available") \
    X(0x0906, could_not_open_capture_device, "could not open capture device") \
    X(0x0907, could_not_open_playback_device, "could not open playback device") \
    X(0x0908, server_connection_handler_has_a_device_registered, "ServerConnectionHandler has a device registered") \
    X(0x0909, invalid_capture_device, "invalid capture device") \
    X(0x090a, invalid_playback_device, "invalid playback device") \
    X(0x090b, invalid_wave_file, "invalid wave file") \
    X(0x090c, wave_file_type_not_supported, "wave file type not supported") \
    X(0x090d, could_not_open_wave_file, "could not open wave file") \
    X(0x090e, internal_capture, "internal capture") \
    X(0x090f, device_still_in_use, "device still in use") \
    X(0x0910, device_already_registered, "device already registered") \
    X(0x0911, device_not_registered_known, "device not registered/known") \
    X(0x0912, unsupported_frequency, "unsupported frequency") \
    X(0x0913, invalid_channel_count, "invalid channel count") \
    X(0x0914, read_error_in_wave, "read error in wave") \
    X(0x0915, sound_need_more_data, "sound need more data") \
    X(0x0916, sound_device_was_busy, "sound device was busy") \
    X(0x0917, there_is_no_sound_data_for_this_period, "there is no sound data for this period") \
    X(0x0918, channelmask_set_bits_count_speakers_is_not_the_same_as_channel_count, \
      "Channelmask set bits count (speakers) is not the same as channel (count)") \
    /* Permissions and groups */ \
    X(0x0a00, invalid_group_id, "invalid group ID") \
    X(0x0a01, duplicate_entry, "duplicate entry") \
    X(0x0a02, invalid_permission_id, "invalid permission ID") \
    X(0x0a03, empty_result_set, "empty result set") \
    X(0x0a04, access_to_default_group_is_forbidden, "access to default group is forbidden") \
    X(0x0a05, invalid_size, "invalid size") \
    X(0x0a06, invalid_value, "invalid value") \
    X(0x0a07, group_is_not_empty, "group is not empty") \
    X(0x0a08, insufficient_client_permissions, "insufficient client permissions") \
    X(0x0a09, insufficient_group_modify_power, "insufficient group modify power") \
    X(0x0a0a, insufficient_permission_modify_power, "insufficient permission modify power") \
    X(0x0a0b, template_group_is_currently_used, "template group is currently used") \
    X(0x0a0c, permission_error, "permission error") \
    X(0x0a0d, permission_used_by_integration, "permission used by integration") \
    /* Messages */ \
    X(0x0c00, invalid_message_id, "invalid message id") \
    /* Bans */ \
    X(0x0d00, invalid_ban_id, "invalid ban id") \
    X(0x0d01, connection_failed_you_are_banned, "connection failed, you are banned") \
    X(0x0d02, rename_failed_new_name_is_banned, "rename failed, new name is banned") \
    X(0x0d03, flood_ban, "flood ban") \
    /* Text to speech */ \
    X(0x0e00, unable_to_initialize_tts, "unable to initialize tts") \
    /* Privilege keys */ \
    X(0x0f00, invalid_privilege_key, "invalid privilege key") \
    /* Unknown */ \
    X(0x1000, unknown_error_code, "unknown error code") \
    /* Provisioning */ \
    X(0x1100, invalid_password, "invalid password") \
    X(0x1101, invalid_request, "invalid request") \
    X(0x1102, no_more_slots_available, "no (more) slots available") \
    X(0x1103, pool_missing, "pool missing") \
    X(0x1104, pool_unknown, "pool unknown") \
    X(0x1105, unknown_ip_location_perhaps_lan_ip, "unknown ip location (perhaps LAN ip?)") \
    X(0x1106, internal_error_tried_exceeded, "internal error (tried exceeded)") \
    X(0x1107, too_many_slots_requested, "too many slots requested") \
    X(0x1108, too_many_reserved, "too many reserved") \
    X(0x1109, could_not_connect_to_provisioning_server, "could not connect to provisioning server") \
    X(0x110a, authentication_server_not_connected, "authentication server not connected") \
    X(0x110b, authentication_data_too_large, "authentication data too large") \
    X(0x110c, already_initialized, "already initialized") \
    X(0x110d, not_initialized, "not initialized") \
    X(0x110e, already_connecting, "already connecting") \
    X(0x110f, already_connected, "already connected") \
    X(0x1110, not_connected_0x1110, "not connected") \
    X(0x1111, io_error, "io_error") \
    /* Account identity and integrations */ \
    X(0x1200, my_zentravox_id_is_invalid, "myZentravox ID is invalid") \
    X(0x1201, integration_is_invalid, "integration is invalid") \
    X(0x1202, myzvid_needed, "myzvid needed") \
    /* Keys and certificates */ \
    X(0x1300, rng_fail, "rng fail") \
    X(0x1301, signature_invalid, "signature invalid") \
    X(0x1302, invalid_key, "invalid key") \
    X(0x1303, unable_to_create_valid_key, "unable to create valid key") \
    X(0x1304, out_of_memory_0x1304, "out of memory") \
    X(0x1305, certificate_already_exists, "certificate already exists") \
    X(0x1306, certificate_read_beyond_eof, "certificate read beyond eof") \
    X(0x1307, certificate_write_beyond_eof, "certificate write beyond eof") \
    X(0x1308, certificate_invalid_version, "certificate invalid version") \
    X(0x1309, certificate_invalid, "certificate invalid") \
    X(0x130a, certificate_invalid_date, "certificate invalid date") \
    X(0x130b, certificate_unauthorized, "certificate unauthorized") \
    X(0x130c, certificate_invalid_type, "certificate invalid type") \
    X(0x130d, certificate_address_does_not_match, "certificate address does not match") \
    X(0x130e, certificate_not_valid_yet, "certificate not valid yet") \
    X(0x130f, certificate_expired, "certificate expired") \
    X(0x1310, certificate_index_out_of_range, "certificate index out of range") \
    X(0x1311, certifcate_invalid_size, "certifcate invalid size") \
    /* Scope and API keys */ \
    X(0x1400, out_of_scope, "out of scope") \
    X(0x1401, crypto_error, "crypto error") \
    X(0x1402, invalid_apikey, "invalid apikey") \
    X(0x1403, invalid_apikey_id, "invalid apikey id") \
    X(0x1404, missing_apikey, "missing apikey") \
    /* Home base */ \
    X(0x1500, no_space_left_for_new_homebase_clients, "No space left for new homebase clients")
/* clang-format on */

#define ZVX_ERROR_ENUMERATOR(code, name, text) ERROR_##name = code,

/** The codes by name: ERROR_ok, ERROR_invalid_parameter, ERROR_invalid_server_id and so on. */
enum ZvxError { ZVX_ERROR_LIST(ZVX_ERROR_ENUMERATOR) };

#undef ZVX_ERROR_ENUMERATOR

#endif /* ZENTRAVOX_ERRORS_H */
