-- Every user of the loss-calculation system works on the same network: all tables, procedures and
-- generators are open to PUBLIC (the server's own accounts decide who may connect at all).
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE VARIABLE object_name VARCHAR(63);
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO :object_name DO
    EXECUTE STATEMENT 'GRANT ALL ON "' || REPLACE(object_name, '"', '""') || '" TO PUBLIC';
  FOR SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO :object_name DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE "' || REPLACE(object_name, '"', '""') || '" TO PUBLIC';
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
      WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
      INTO :object_name DO
    EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR "' || REPLACE(object_name, '"', '""') || '" TO PUBLIC';
END^
SET TERM ; ^
